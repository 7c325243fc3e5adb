#pragma once
// The stored-integer store on SQLite: one table of key -> integer, every write its own
// committed transaction. open() never fails the game and never loses the player's file:
//  - a file SQLite cannot read as a database is moved aside (never deleted) with one line
//    on stderr, and a fresh store is made in its place;
//  - a file that reads but cannot be used (locked by another program, damaged, read-only,
//    a table of the wrong shape, a full disk) stays where it is, untouched; the store then
//    runs in memory for this run, starting from what the file holds when it can be read,
//    says so in one line and reports it through status();
//  - a link in place of the file, or a data folder of another user or writable by others,
//    is refused the same way, never followed;
//  - a save another game is playing on (it holds the save's lock, SaveLock) is read into
//    memory and never written: the run plays on the save's values without saving, and says
//    so in one line.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Store.h"
#include "runtime/store/Database.h"
#include "runtime/store/SaveLock.h"

struct sqlite3;

namespace sufia {

struct Statement;

struct StoreOpenOptions {
    // Reads the file and never creates, moves or writes anything on disk: the store takes no
    // write (a save that cannot be used is read into memory, as above).
    bool read_only = false;
    // How long to wait for another program's lock before giving up on the file.
    int busy_timeout_ms = 2000;
    // How long the checks of the file may take (not counting the wait for a lock).
    int check_budget_ms = 10'000;
    // Another game is known to play on this save (the page learns it from the browser's lock):
    // as when its lock is held, the run reads the save and writes nothing to it.
    bool other_game = false;
};

class SqliteStore final : public IntStore {
public:
    // ":memory:" opens an in-memory database (tests).
    static SqliteStore open(const std::filesystem::path& file, const StoreOpenOptions& options = {});
    static SqliteStore in_memory() { return open(":memory:"); }

    SqliteStore(SqliteStore&& o) noexcept;
    SqliteStore& operator=(SqliteStore&& o) noexcept;
    ~SqliteStore() override;

    bool has(std::string_view key) override;
    std::int32_t get(std::string_view key, std::int32_t fallback = 0) override;
    void set(std::string_view key, std::int32_t value) override;
    StoreStatus status() const override { return status_; }

    // The same file's other tables (the leaderboard, the medal field) reach it through this.
    Database database() const { return Database(db_, false); }
    // The connection itself, for tests that read the file's tables directly.
    sqlite3* handle() const { return db_; }
    const std::string& moved_aside() const { return moved_aside_; }  // "" unless recovered
    bool persistent() const { return status_.kind == StoreStatus::Kind::saving || write_failing_; }
    // Another game plays on this save now (this run does not save, or only reads).
    bool beside_other_game() const { return beside_other_game_; }

private:
    SqliteStore() = default;
    // The two reads the game makes every frame (the bot's view of the items, the badges) are
    // prepared once; they are reset after each use, so they never hold a read lock.
    Statement* read_statement(std::unique_ptr<Statement>& slot, const char* sql);
    void finalize_reads();
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statement> has_st_;
    std::unique_ptr<Statement> get_st_;
    std::string moved_aside_;
    StoreStatus status_;
    bool write_failing_ = false;  // the file's last write failed: status_ says so until one works
    bool beside_other_game_ = false;
    SaveLock lock_;  // held for the run by a store that saves to its file
};

// Where the save lives: --data-dir, else $SUFIA_DATA_DIR, else $XDG_DATA_HOME/sufia, else
// ~/.local/share/sufia.
std::filesystem::path data_directory(const std::string& from_command_line);

}  // namespace sufia
