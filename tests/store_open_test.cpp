// Opening the save on disk against hostile files and folders: a save that cannot be used is
// left exactly as it was (names, sizes, times, bytes) and the run goes on in memory with one
// line; a file that is no database is moved aside; a headless read changes nothing at all.
// Each opening runs in a child process, so a lock, a file-size limit or a dropped user stays
// with the case (as root, a read-only file is no obstacle, so those cases run as "nobody").

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "app/StoreNotice.h"
#include "app/sim/Headless.h"
#include "engine/Engine.h"
#include "runtime/store/SqliteStore.h"
#include "runtime/store/StopSignal.h"
#include "runtime/store/StoreCheck.h"

namespace sufia {
namespace {

namespace fs = std::filesystem;
constexpr uid_t kNobody = 65534;

std::string read_all(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Everything a change would show: every name under the folder with its kind, size, mode,
// modification time and bytes, and the folder's own time.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return out;
    out["."] = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        ::lstat(e.path().c_str(), &st);
        std::string v = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode)) v += " bytes " + std::to_string(std::hash<std::string>{}(read_all(e.path())));
        out[e.path().filename().string()] = v;
    }
    return out;
}

void sql(const fs::path& file, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string pragma(const fs::path& file, const char* statement) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, statement, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// A player's save with a bank of 500 and three of item 1.
void good_save(const fs::path& file) {
    sql(file, (std::string(kStoredIntegersTable) + "; INSERT INTO stored_integers VALUES('Coins', 500), "
                                                   "('item1', 3)")
                  .c_str());
}

// The same save with its key index saying "Coinz" where the table says "Coins": every page
// is well formed (quick_check passes), but a look-up by key no longer finds the bank.
void damaged_index(const fs::path& file) {
    good_save(file);
    const int page = std::stoi(pragma(file, "SELECT rootpage FROM sqlite_schema WHERE type = 'index'"));
    const int size = std::stoi(pragma(file, "PRAGMA page_size"));
    std::string bytes = read_all(file);
    const std::size_t at = bytes.find("Coins", static_cast<std::size_t>((page - 1) * size));
    ASSERT_LT(at, static_cast<std::size_t>(page * size));
    bytes[at + 4] = 'z';
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The save as a writer killed mid-transaction leaves it: the journal of the unfinished write
// beside a file that holds part of it.
void interrupted_write(const fs::path& file) {
    good_save(file);
    const pid_t pid = ::fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; UPDATE stored_integers SET value = 5 WHERE key = 'Coins'",
                     nullptr, nullptr, nullptr);
        for (int i = 0; i < 3000; ++i)
            sqlite3_exec(db, ("INSERT INTO stored_integers VALUES('k" + std::to_string(i) + "', 1)").c_str(), nullptr,
                         nullptr, nullptr);
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(fs::exists(file.string() + "-journal"));
}

// The save switched to write-ahead-log mode by another tool. With `unfolded`, a writer
// killed after a commit leaves that write in the log beside the file, and the log's index.
void log_mode_save(const fs::path& file, bool unfolded) {
    good_save(file);
    sql(file, "PRAGMA journal_mode = WAL");
    if (!unfolded) return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "UPDATE stored_integers SET value = 600 WHERE key = 'Coins'", nullptr, nullptr, nullptr);
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
}

struct Opened {
    int kind = -1;  // StoreStatus::Kind, or -1 when the child failed
    bool has_coins = false;
    int coins = 0;
    bool moved_aside = false;
    bool usable = false;  // a value set can be read back
    char why[200] = {};
};

// Opens the store at `file` in a child process (with `in_child` run there first) and
// returns what it found and what it printed on stderr.
Opened open_in_child(const fs::path& file, std::string& err, const std::function<void()>& in_child = {},
                     StoreOpenOptions options = {.busy_timeout_ms = 200}) {
    int p[2], e[2];
    if (::pipe(p) != 0 || ::pipe(e) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        ::close(e[0]);
        std::fflush(stderr);
        ::dup2(e[1], 2);  // a pipe: a file-size limit set below must not stop the lines
        if (in_child) in_child();
        Opened o;
        {
            SqliteStore s = SqliteStore::open(file, options);
            const StoreStatus st = s.status();
            o.kind = static_cast<int>(st.kind);
            std::snprintf(o.why, sizeof o.why, "%s", st.why.c_str());
            o.has_coins = s.has("Coins");
            o.coins = s.get("Coins");
            o.moved_aside = !s.moved_aside().empty();
            std::fflush(stderr);
            ::close(2);  // the probe below may print; only the opening's lines count
            s.set("probe", 41);
            o.usable = s.get("probe") == 41;
        }
        (void)!::write(p[1], &o, sizeof o);
        ::_exit(0);
    }
    ::close(p[1]);
    ::close(e[1]);
    Opened o;
    if (::read(p[0], &o, sizeof o) != static_cast<ssize_t>(sizeof o)) o.kind = -1;
    ::close(p[0]);
    err.clear();
    char buf[512];
    for (ssize_t n; (n = ::read(e[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
    ::close(e[0]);
    ::waitpid(pid, nullptr, 0);
    return o;
}

// Runs the rest of the child as an ordinary user who owns the test folder.
void as_player(const fs::path& root) {
    if (::geteuid() != 0) return;
    for (const auto& e : fs::recursive_directory_iterator(root)) (void)!::lchown(e.path().c_str(), kNobody, kNobody);
    (void)!::chown(root.c_str(), kNobody, kNobody);
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
}

// Holds an exclusive lock on the file from another process until the guard goes.
struct LockingProcess {
    pid_t pid = -1;
    explicit LockingProcess(const fs::path& file) {
        int p[2];
        if (::pipe(p) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            (void)!::write(p[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char c;
        (void)!::read(p[0], &c, 1);
        ::close(p[0]);
        ::close(p[1]);
    }
    ~LockingProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

struct StoreOpenTest : ::testing::Test {
    fs::path root, dir, file;
    void SetUp() override {
        root = fs::temp_directory_path() / ("sufia-open-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        dir = root / "data";
        file = dir / "progress.db";
        fs::create_directories(dir);
        fs::permissions(root, fs::perms::all);  // a "nobody" child writes its stderr here
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }
};

using Kind = StoreStatus::Kind;

// A save that opens but cannot be used: kept exactly as it was, the run in memory, one line
// saying why; the bank comes along when the file can still be read.
TEST_F(StoreOpenTest, AnUnusableSaveIsLeftAsItWasAndTheRunGoesOnInMemory) {
    struct Case {
        const char* name;
        std::function<void(StoreOpenTest&)> make;
        std::function<void(StoreOpenTest&)> in_child;  // run in the opening process first
        bool holds_bank;                               // the run starts from the file's 500
        const char* why;
    };
    const Case cases[] = {
        {"wrong table shape",
         [](auto& t) { sql(t.file, "CREATE TABLE stored_integers(name TEXT, amount INTEGER)"); },
         {},
         false,
         "wrong columns"},
        {"damaged index", [](auto& t) { damaged_index(t.file); }, {}, true, "damaged"},
        {"read-only file",
         [](auto& t) {
             good_save(t.file);
             fs::permissions(t.file, fs::perms::owner_read);
         },
         [](auto& t) { as_player(t.root); }, true, "read-only"},
        {"read-only folder",
         [](auto& t) {
             good_save(t.file);
             fs::permissions(t.dir, fs::perms::owner_read | fs::perms::owner_exec);
         },
         [](auto& t) { as_player(t.root); }, true, "folder is read-only"},
        {"link in place of the file",
         [](auto& t) {
             good_save(t.dir / "elsewhere.db");
             fs::create_symlink("elsewhere.db", t.file);
         },
         {},
         false,
         "is a link"},
        {"link in place of the journal",
         [](auto& t) {
             good_save(t.file);
             fs::create_symlink("elsewhere", t.dir / "progress.db-journal");
         },
         {},
         false,
         "journal is a link"},
        {"folder writable by others",
         [](auto& t) {
             good_save(t.file);
             fs::permissions(t.dir, fs::perms::all);
         },
         {},
         false,
         "writable by other users"},
        {"lock held by another connection", [](auto& t) { good_save(t.file); },
         [](auto& t) {
             static sqlite3* holder = nullptr;  // lives until the child ends
             sqlite3_open(t.file.c_str(), &holder);
             sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
         },
         false, "another program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(*this);
        const auto before = snapshot(dir);
        std::string err;
        const Opened o = open_in_child(file, err, [&] {
            if (c.in_child) c.in_child(*this);
        });
        EXPECT_EQ(o.kind, static_cast<int>(Kind::fallback));
        EXPECT_NE(std::string(o.why).find(c.why), std::string::npos) << o.why;
        EXPECT_EQ(lines(err), 1) << err;
        EXPECT_NE(err.find("will not be saved"), std::string::npos) << err;
        EXPECT_FALSE(o.moved_aside);
        EXPECT_EQ(o.has_coins, c.holds_bank);
        if (c.holds_bank) {
            EXPECT_EQ(o.coins, 500);
        }
        EXPECT_TRUE(o.usable);
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(snapshot(dir), before);
    }
}

TEST_F(StoreOpenTest, TheDamagedIndexFixtureIsOneThatQuickCheckPasses) {
    damaged_index(file);
    EXPECT_EQ(pragma(file, "PRAGMA quick_check"), "ok");
    EXPECT_NE(pragma(file, "PRAGMA integrity_check"), "ok");
}

TEST_F(StoreOpenTest, ALockHeldByAnotherProcessIsWaitedForThenTheFileIsLeftAlone) {
    good_save(file);
    const auto before = snapshot(dir);
    std::string err;
    {
        LockingProcess lock(file);
        const Opened o = open_in_child(file, err);
        EXPECT_EQ(o.kind, static_cast<int>(Kind::fallback));
        EXPECT_NE(std::string(o.why).find("another program"), std::string::npos);
        EXPECT_FALSE(o.moved_aside);
        EXPECT_TRUE(o.usable);
    }
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_EQ(snapshot(dir), before);
    // Once the lock is gone the same save opens and holds its bank.
    SqliteStore s = SqliteStore::open(file);
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.get("Coins"), 500);
}

TEST_F(StoreOpenTest, ALockShorterThanTheBusyTimeoutIsWaitedOut) {
    good_save(file);
    std::string err;
    const Opened o = open_in_child(file, err,
                                   [this] {
                                       static sqlite3* holder = nullptr;
                                       sqlite3_open(file.c_str(), &holder);
                                       sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
                                       // Another thread of the same program lets go after 100 ms.
                                       static std::thread releaser([] {
                                           ::usleep(100'000);
                                           sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
                                       });
                                       releaser.detach();
                                   },
                                   {.busy_timeout_ms = 3000});
    EXPECT_EQ(o.kind, static_cast<int>(Kind::saving)) << o.why;
    EXPECT_EQ(o.coins, 500);
    EXPECT_EQ(err, "");
}

TEST_F(StoreOpenTest, AFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's folder needs root";
    good_save(file);
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
    const auto before = snapshot(dir);
    std::string err;
    const Opened o = open_in_child(file, err);
    EXPECT_EQ(o.kind, static_cast<int>(Kind::fallback));
    EXPECT_NE(std::string(o.why).find("another user"), std::string::npos) << o.why;
    EXPECT_FALSE(o.has_coins);
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_EQ(snapshot(dir), before);
}

// A home or data folder reached through links (a linked home, a folder on another disk) is
// the player's like any other: the save opens there and takes writes. Run as "nobody", the
// way a player meets it.
TEST_F(StoreOpenTest, ASaveInALinkedFolderIsSavedThere) {
    const fs::path disk = root / "disk";
    fs::create_directories(disk / "data");
    good_save(disk / "data" / "progress.db");
    fs::create_symlink(disk, root / "home");                  // a linked home
    fs::create_symlink(disk / "data", root / "linked-data");  // a linked data folder
    for (const fs::path& place : {root / "home" / "data", root / "linked-data"}) {
        SCOPED_TRACE(place.string());
        std::string err;
        const Opened o = open_in_child(place / "progress.db", err, [this] { as_player(root); });
        EXPECT_EQ(o.kind, static_cast<int>(Kind::saving)) << o.why;
        EXPECT_EQ(o.coins, 500);
        EXPECT_TRUE(o.usable);
        EXPECT_EQ(err, "");
        EXPECT_EQ(pragma(disk / "data" / "progress.db", "SELECT value FROM stored_integers WHERE key = 'probe'"), "41");
        EXPECT_TRUE(fs::is_symlink(root / "home") && fs::is_symlink(root / "linked-data"));
    }
}

// Objects a hostile save can carry that the game never makes: the save is refused at once
// (none of them runs, so nothing can hang the check), left as it was, and the run plays on
// in memory from its values. A trigger that recurses without end on every insert once held
// the game at start-up for good; each opening here dies after 20 s should it hang again.
TEST_F(StoreOpenTest, ASaveWithObjectsTheGameDoesNotMakeIsRefusedAtOnce) {
    const char* const endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT max(x) FROM c";
    struct Case {
        const char* name;
        std::string sql;
        const char* why;
    } const cases[] = {
        {"a trigger on insert",
         std::string("CREATE TRIGGER t AFTER INSERT ON stored_integers BEGIN ") + endless + "; END", "a trigger"},
        {"a trigger on update",
         std::string("CREATE TRIGGER u BEFORE UPDATE ON stored_integers BEGIN ") + endless + "; END", "a trigger"},
        {"a view", std::string("CREATE VIEW v AS ") + endless, "a view"},
        {"a table of another program", "CREATE TABLE notes(text)", "a table the game does not make"},
        {"an index of another program", "CREATE INDEX by_value ON stored_integers(value)",
         "an index the game does not make"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::owner_all);
        good_save(file);
        sql(file, c.sql.c_str());
        const auto before = snapshot(dir);
        for (const bool read_only : {false, true}) {
            SCOPED_TRACE(read_only ? "read only" : "the window's opening");
            std::string err;
            const auto start = std::chrono::steady_clock::now();
            const Opened o = open_in_child(file, err, [] { ::alarm(20); },
                                           {.read_only = read_only, .busy_timeout_ms = 200});
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
            EXPECT_EQ(o.kind, static_cast<int>(read_only ? Kind::memory : Kind::fallback));
            if (!read_only) {
                EXPECT_NE(std::string(o.why).find(c.why), std::string::npos) << o.why;
            }
            EXPECT_EQ(lines(err), 1) << err;
            EXPECT_NE(err.find(read_only ? "starts from the values it holds" : "will not be saved"), std::string::npos)
                << err;
            EXPECT_EQ(o.coins, 500);
            EXPECT_TRUE(o.usable);
            EXPECT_EQ(snapshot(dir), before);
        }
    }
}

// The checks are bounded in time, and a stop asked for (SIGTERM, SIGINT) ends them: the file
// is not read on, left as it was, and the run is told why.
TEST_F(StoreOpenTest, TheSaveCheckEndsOnItsTimeBudgetAndOnAStopSignal) {
    good_save(file);
    sql(file,
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
        "INSERT INTO stored_integers SELECT 'k' || x, x FROM c");
    const auto before = snapshot(dir);
    struct Case {
        const char* name;
        std::function<void()> in_child;
        int budget_ms, busy_ms;
        const char* why;
    } const cases[] = {
        {"no time to check", {}, 0, 200, "takes too long"},
        {"asked to stop",
         [] {
             install_stop_signals();
             std::raise(SIGTERM);
         },
         kCheckBudgetMs, 200, "asked to stop"},
        // Waiting for another program's lock, with a long timeout: the stop ends the wait.
        {"asked to stop while the save is locked",
         [file = file] {
             sqlite3* holder = nullptr;
             sqlite3_open(file.c_str(), &holder);
             sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
             install_stop_signals();
             std::thread([] {
                 std::this_thread::sleep_for(std::chrono::milliseconds(300));
                 std::raise(SIGTERM);
             }).detach();
         },
         kCheckBudgetMs, 30'000, "asked to stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        const auto start = std::chrono::steady_clock::now();
        const Opened o = open_in_child(file, err, c.in_child,
                                       {.busy_timeout_ms = c.busy_ms, .check_budget_ms = c.budget_ms});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_EQ(o.kind, static_cast<int>(Kind::fallback));
        EXPECT_NE(std::string(o.why).find(c.why), std::string::npos) << o.why;
        EXPECT_FALSE(o.has_coins);
        EXPECT_TRUE(o.usable);
        EXPECT_EQ(lines(err), 1) << err;
        EXPECT_EQ(snapshot(dir), before);
    }
}

TEST_F(StoreOpenTest, AZeroLengthFileIsAFreshSave) {
    std::ofstream{file};
    std::string err;
    const Opened o = open_in_child(file, err);
    EXPECT_EQ(o.kind, static_cast<int>(Kind::saving));
    EXPECT_FALSE(o.moved_aside);
    EXPECT_EQ(err, "");
    EXPECT_EQ(SqliteStore::open(file).get("probe"), 41);
}

// A disk with no room (here a file-size limit of 0 bytes): the save never held data, so
// nothing is moved aside, nothing is left behind, and one line says so.
TEST_F(StoreOpenTest, AFullDiskWithNoSaveLeavesNothingBehindAndSaysSoOnce) {
    fs::remove_all(dir);
    std::string err;
    const Opened o = open_in_child(file, err, [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
    });
    EXPECT_EQ(o.kind, static_cast<int>(Kind::fallback));
    EXPECT_FALSE(o.moved_aside);
    EXPECT_TRUE(o.usable);
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(fs::is_empty(dir)) << snapshot(dir).size();
}

TEST_F(StoreOpenTest, ANewFolderAndSaveAreThePlayersAlone) {
    const fs::path nested = root / "a" / "b" / "progress.db";
    ::umask(0);  // even so
    SqliteStore s = SqliteStore::open(nested);
    ::umask(022);
    ASSERT_TRUE(s.persistent());
    s.set("Coins", 7);
    for (const fs::path& d : {root / "a", root / "a" / "b"})
        EXPECT_EQ(fs::status(d).permissions() & fs::perms::all, fs::perms::owner_all) << d;
    EXPECT_EQ(fs::status(nested).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // A save made open to all by an older build is narrowed to the player.
    good_save(file);
    fs::permissions(file,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(SqliteStore::open(file).persistent());
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// A headless run that starts from a player's folder only reads it: whatever is there (a
// save, a damaged or hostile one, nothing) is exactly as it was afterwards, and the run
// starts from the save's values when it can read them.
TEST_F(StoreOpenTest, AHeadlessRunFromAPlayersFolderChangesNothingThere) {
    struct Case {
        const char* name;
        std::function<void(StoreOpenTest&)> make;
        bool reads_bank;
        int lines;  // on stderr
    };
    const Case cases[] = {
        {"good save", [](auto& t) { good_save(t.file); }, true, 0},
        {"not a database", [](auto& t) { std::ofstream(t.file) << "the player's own notes"; }, false, 1},
        {"damaged index", [](auto& t) { damaged_index(t.file); }, true, 1},
        {"link in place of the file",
         [](auto& t) {
             good_save(t.dir / "elsewhere.db");
             fs::create_symlink("elsewhere.db", t.file);
         },
         false, 1},
        {"an interrupted write", [](auto& t) { interrupted_write(t.file); }, false, 1},
        // A save in log mode is read as the file holds it: no log or index is made beside
        // it, one there is left unread (the bank before the logged write).
        {"a save in log mode", [](auto& t) { log_mode_save(t.file, false); }, true, 0},
        {"a save in log mode with its log", [](auto& t) { log_mode_save(t.file, true); }, true, 0},
        {"a cut save in log mode",
         [](auto& t) {
             log_mode_save(t.file, false);
             fs::resize_file(t.file, 1030);
         },
         false, 1},
        {"no save file", [](auto&) {}, false, 1},
        {"no folder", [](auto& t) { fs::remove_all(t.dir); }, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(*this);
        const auto before = snapshot(dir);
        std::string err;
        const Opened o = open_in_child(file, err, {}, {.read_only = true});
        EXPECT_EQ(o.kind, static_cast<int>(Kind::memory));
        EXPECT_FALSE(o.moved_aside);
        EXPECT_EQ(o.has_coins, c.reads_bank);
        if (c.reads_bank) {
            EXPECT_EQ(o.coins, 500);
        }
        EXPECT_EQ(lines(err), c.lines) << err;
        EXPECT_EQ(snapshot(dir), before);
        if (before.empty()) {
            EXPECT_FALSE(fs::exists(dir)) << "a read made the folder";
        }
    }
    // The whole headless run, through its own entry.
    fs::create_directories(dir);
    good_save(file);
    const auto before = snapshot(dir);
    sim::HeadlessOptions opt;
    opt.seconds = 2;
    opt.data_dir = dir.string();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(sim::run_headless(opt), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(snapshot(dir), before);
}

// The window's notice shows while the store cannot save, with the reason, and not otherwise.
TEST_F(StoreOpenTest, TheWindowSaysSoWhileProgressIsNotBeingSaved) {
    Engine engine;
    StoreNotice notice(engine);
    EXPECT_TRUE(notice.entries().empty());  // no store at all
    SqliteStore saving = SqliteStore::open(file);
    engine.set_store(&saving);
    EXPECT_TRUE(notice.entries().empty());
    SqliteStore memory = SqliteStore::in_memory();
    engine.set_store(&memory);
    EXPECT_TRUE(notice.entries().empty());

    fs::permissions(dir, fs::perms::all);
    ::testing::internal::CaptureStderr();
    SqliteStore refused = SqliteStore::open(dir / "other.db");
    ::testing::internal::GetCapturedStderr();
    engine.set_store(&refused);
    const std::vector<UiEntry> shown = notice.entries();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_TRUE(shown[1].text);
    EXPECT_EQ(shown[1].text->text, "Progress is not being saved\nthe data folder is writable by other users");
}

// A save that stops taking writes in the middle of a run says so once and shows it, and
// says no more once writes go through again.
TEST_F(StoreOpenTest, AWriteThatFailsMidRunShowsUntilOneGoesThrough) {
    SqliteStore s = SqliteStore::open(file, {.busy_timeout_ms = 20});
    ASSERT_TRUE(s.persistent());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ::testing::internal::CaptureStderr();
    s.set("Coins", 200);
    s.set("Coins", 201);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_TRUE(s.status().not_saving());
    EXPECT_NE(s.status().why.find("saving failed"), std::string::npos);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    s.set("Coins", 202);
    EXPECT_FALSE(s.status().not_saving());
    EXPECT_EQ(SqliteStore::open(file).get("Coins"), 202);
}

}  // namespace
}  // namespace sufia
