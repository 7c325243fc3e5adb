#pragma once
// The persistent key-to-integer store. The real one is an SQLite database (runtime/); tests
// use the same store on an in-memory database.

#include <cstdint>
#include <string_view>

namespace sufia {

class IntStore {
public:
    virtual ~IntStore() = default;
    virtual bool has(std::string_view key) = 0;
    virtual std::int32_t get(std::string_view key, std::int32_t fallback = 0) = 0;
    virtual void set(std::string_view key, std::int32_t value) = 0;
};

}  // namespace sufia
