#pragma once
// The stored-integer store on SQLite: one table of key -> integer, every write its own
// committed transaction. open() never fails the game: a file that is not a database (or is
// unreadable) is moved aside, never deleted, with one line on stderr, and a fresh store is
// made in its place; if even that fails, the store keeps values in memory for this run.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Store.h"

struct sqlite3;

namespace sufia {

class SqliteStore final : public IntStore {
public:
    // ":memory:" opens an in-memory database (tests).
    static SqliteStore open(const std::filesystem::path& file);
    static SqliteStore in_memory() { return open(":memory:"); }

    SqliteStore(SqliteStore&& o) noexcept;
    SqliteStore& operator=(SqliteStore&& o) noexcept;
    ~SqliteStore() override;

    bool has(std::string_view key) override;
    std::int32_t get(std::string_view key, std::int32_t fallback = 0) override;
    void set(std::string_view key, std::int32_t value) override;

    sqlite3* handle() const { return db_; }  // for other tables in the same file (leaderboard)
    const std::string& moved_aside() const { return moved_aside_; }  // "" unless recovered
    bool persistent() const { return persistent_; }

private:
    SqliteStore() = default;
    bool prepare();
    sqlite3* db_ = nullptr;
    std::string moved_aside_;
    bool persistent_ = false;
};

// Where the save lives: --data-dir, else $SUFIA_DATA_DIR, else $XDG_DATA_HOME/sufia, else
// ~/.local/share/sufia.
std::filesystem::path data_directory(const std::string& from_command_line);

}  // namespace sufia
