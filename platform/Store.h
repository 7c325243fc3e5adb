#pragma once
// The persistent key-to-integer store. The real one is an SQLite database (runtime/); tests
// use the same store on an in-memory database.

#include <cstdint>
#include <string>
#include <string_view>

namespace sufia {

// Where the store keeps what the game writes, so a host can tell the player when progress
// is not being kept.
struct StoreStatus {
    enum class Kind {
        saving,    // in the player's save file
        memory,    // in memory by choice (tests, the simulator)
        fallback,  // a save file was wanted but cannot be used (this run only), or its
                   // last write failed
    };
    Kind kind = Kind::saving;
    std::string why;  // for a fallback: a short reason a player can read
    bool not_saving() const { return kind == Kind::fallback; }
};

class IntStore {
public:
    virtual ~IntStore() = default;
    virtual bool has(std::string_view key) = 0;
    virtual std::int32_t get(std::string_view key, std::int32_t fallback = 0) = 0;
    virtual void set(std::string_view key, std::int32_t value) = 0;
    virtual StoreStatus status() const { return {StoreStatus::Kind::memory, {}}; }
};

}  // namespace sufia
