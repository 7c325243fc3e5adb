// Hostile medal-field records in a save on disk, through the whole game: whatever the record
// (piles at one point, heaps, the fullest fields the limits let through, a 200 MB record),
// the headless game starts from that save and plays in bounded memory, and the window's
// opening sets a huge record aside without ever holding it in memory.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/store/FieldSnapshotStore.h"
#include "runtime/store/SqliteStore.h"
#include "tests/support/FieldPiles.h"

namespace sufia {
namespace {

namespace fs = std::filesystem;
// The address sanitizer's shadow memory and quarantine come on top of the game's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kHeadlessLimitKb = 2 * 200 * 1024;
#else
constexpr long kHeadlessLimitKb = 200 * 1024;
#endif
constexpr sqlite3_int64 kHugeBytes = 200'000'000;

fs::path fresh_folder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("sufia-field-record-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all);
    return dir;
}

// A save holding the record, made by the game's own store.
void save_with(const fs::path& dir, const StoredField& record) {
    SqliteStore store = SqliteStore::open(dir / "progress.db");
    ASSERT_TRUE(store.persistent());
    store.set("Coins", 321);
    FieldSnapshotStore(store.database()).save_field(record);
}

// A save whose record is `bytes` long: lines of a coin, then zeros, written in place (the
// test never holds it in memory either).
void save_with_huge(const fs::path& dir, sqlite3_int64 bytes) {
    save_with(dir, piles::at_one_point(1));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE saved_field SET body = zeroblob(" + std::to_string(bytes) + ")";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_blob* blob = nullptr;
    ASSERT_EQ(sqlite3_blob_open(db, "main", "saved_field", "body", 1, 1, &blob), SQLITE_OK);
    const std::string line = piles::coin(0, 1, 0);
    sqlite3_blob_write(blob, line.data(), static_cast<int>(line.size()), 0);
    sqlite3_blob_close(blob);
    sqlite3_close(db);
}

struct GameRun {
    int code = -1;
    long max_rss_kb = 0;
    std::string err;
};

// The game binary, headless, on the save in `dir`.
GameRun headless(const fs::path& dir, double seconds) {
    int e[2];
    if (::pipe(e) != 0) return {};
    const std::string data = dir.string(), secs = std::to_string(seconds);
    const std::string settings = (dir.parent_path() / "settings.toml").string();
    std::fclose(std::fopen(settings.c_str(), "w"));  // none of the defaults' lines
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(e[1], 2);
        ::close(e[0]);
        if (FILE* quiet = std::freopen("/dev/null", "w", stdout); !quiet) ::_exit(126);
        ::execl(SUFIA_EXE, SUFIA_EXE, "--headless", "--seconds", secs.c_str(), "--data-dir", data.c_str(), "--config",
                settings.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(e[1]);
    GameRun r;
    char buf[512];
    for (ssize_t n; (n = ::read(e[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<std::size_t>(n));
    ::close(e[0]);
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.max_rss_kb = use.ru_maxrss;
    return r;
}

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(FieldRecord, TheHeadlessGameStartsAndPlaysInBoundedMemoryOnEveryHostileRecord) {
    struct Case {
        const char* name;
        StoredField record;
        int lines;  // what the run says of the record
    };
    const std::vector<Case> cases = {
        {"500 coins at one point", piles::at_one_point(500), 1},
        {"1,000 coins at one point", piles::at_one_point(1000), 1},
        {"2,000 coins at one point", piles::at_one_point(2000), 1},
        {"5,000 coins at one point", piles::at_one_point(5000), 1},
        {"20,000 coins at one point", piles::at_one_point(20000), 1},
        {"a heap of coins inside each other", piles::grid(1000, 0.05f, true), 1},
        {"1,500 turned coins a third of a coin apart", piles::grid(1500, 0.34f, true), 1},
        {"the fullest field in layers", piles::layers(piles::kFullestLayers), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fresh_folder("piles");
        save_with(dir, c.record);
        const GameRun r = headless(dir, 2);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(lines(r.err), c.lines) << r.err;
        EXPECT_LT(r.max_rss_kb, kHeadlessLimitKb);
    }
    SCOPED_TRACE("a record of 200 MB");
    const fs::path dir = fresh_folder("huge");
    save_with_huge(dir, kHugeBytes);
    const GameRun r = headless(dir, 2);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("too large"), std::string::npos) << r.err;
    EXPECT_LT(r.max_rss_kb, kHeadlessLimitKb);
}

// The window's store sets the 200 MB record aside whole, copied in blocks: the process never
// grows by anything like its size.
TEST(FieldRecord, AHugeRecordIsSetAsideWholeWithoutBeingHeldInMemory) {
    const fs::path dir = fresh_folder("huge-aside");
    save_with_huge(dir, kHugeBytes);
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        bool refused = false;
        {
            SqliteStore store = SqliteStore::open(dir / "progress.db");
            FieldSnapshotStore fields(store.database());
            std::fclose(stderr);  // its one line is the other tests' matter
            refused = !fields.load_field().has_value() && !fields.load_field().has_value();
        }
        ::getrusage(RUSAGE_SELF, &after);
        const long grown[2] = {refused ? 1L : 0L, after.ru_maxrss - before.ru_maxrss};
        (void)!::write(p[1], grown, sizeof grown);
        ::_exit(0);
    }
    ::close(p[1]);
    long grown[2] = {0, -1};
    ASSERT_EQ(::read(p[0], grown, sizeof grown), static_cast<ssize_t>(sizeof grown));
    ::close(p[0]);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(grown[0], 1) << "set aside, and not found again";
    EXPECT_LT(grown[1], 32 * 1024) << "kB the process grew by";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT count(*), max(length(oversize_body)), max(CAST(substr(oversize_body, 1, 1) AS TEXT))"
                                 " FROM saved_field_aside",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    EXPECT_EQ(sqlite3_column_int64(st, 1), kHugeBytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))), "c");
    sqlite3_finalize(st);
    sqlite3_close(db);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sufia
