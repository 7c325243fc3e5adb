// A save of 1.5 GB on a cold cache (its pages evicted from the system's cache, as after a
// reboot): the start-up check keeps to its budget, and SIGTERM ends the game within a moment
// at any point of its start-up. The save is built in a few seconds (no journal, no syncs) and
// removed again; these tests run under their own label ("large"), outside the default run.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/store/SqliteStore.h"
#include "runtime/store/StoreCheck.h"

namespace sufia {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The file's pages leave the system's cache, so the next read of each comes from the disk.
void evict(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::fdatasync(fd);
    EXPECT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    ::close(fd);
}

struct LargeSave : ::testing::Test {
    static inline fs::path dir, file;
    static inline std::uintmax_t size = 0;

    // The game's tables, a bank of 500 and 48 replays of 31 MB each: 1.5 GB, most of it in
    // the long overflow chains that the integrity check once read without a pause.
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("sufia-large-save-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::permissions(dir / "data", fs::perms::owner_all);
        file = dir / "data" / "progress.db";
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                     "CREATE TABLE stored_integers (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                     "INSERT INTO stored_integers VALUES ('Coins', 500);"
                     "CREATE TABLE score_replays (id INTEGER PRIMARY KEY, board TEXT NOT NULL,"
                     " entry_id INTEGER NOT NULL, rules_version INTEGER NOT NULL, state_hash TEXT NOT NULL,"
                     " replay TEXT NOT NULL, verdict TEXT NOT NULL DEFAULT 'unchecked', UNIQUE (board, entry_id));"
                     "BEGIN",
                     nullptr, nullptr, nullptr);
        const std::string replay(31'000'000, 'x');
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO score_replays (board, entry_id, rules_version, state_hash, replay) "
                           "VALUES ('time', ?1, 4, 'h', ?2)",
                           -1, &st, nullptr);
        for (int i = 1; i <= 48; ++i) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, replay.data(), static_cast<int>(replay.size()), SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        size = fs::file_size(file);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    void SetUp() override { ASSERT_GT(size, 1'400'000'000u) << "the save could not be built"; }
};

struct Opened {
    int kind = -1;
    char why[200] = {};
    double seconds = 0;
};

// Opens the save in a child, as the window does, with a budget of `budget_ms` for the check.
Opened open_in_child(const fs::path& file, int budget_ms) {
    int p[2];
    if (::pipe(p) != 0) return {};
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        if (!std::freopen("/dev/null", "w", stderr)) ::_exit(126);
        ::alarm(120);
        Opened o;
        const auto start = Clock::now();
        {
            SqliteStore s = SqliteStore::open(file, {.check_budget_ms = budget_ms});
            o.seconds = since(start);
            o.kind = static_cast<int>(s.status().kind);
            std::snprintf(o.why, sizeof o.why, "%s", s.status().why.c_str());
        }
        (void)!::write(p[1], &o, sizeof o);
        ::_exit(0);
    }
    ::close(p[1]);
    Opened o;
    if (::read(p[0], &o, sizeof o) != static_cast<ssize_t>(sizeof o)) o.kind = -1;
    ::close(p[0]);
    ::waitpid(pid, nullptr, 0);
    return o;
}

TEST_F(LargeSave, TheCheckKeepsToItsBudgetOnAColdCache) {
    auto modified = [] {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    };
    // The shortest first, while the file is surely cold (a virtual disk's host may keep it
    // after that). Checked without the gate, the first case took 2.8 s here, the whole check.
    struct Case {
        int budget_ms;
        double at_most;  // seconds: the budget and a margin for a slow shared machine
    } const cases[] = {{300, 1.0}, {1000, 1.7}, {kCheckBudgetMs, kCheckBudgetMs / 1000.0 + 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("a budget of " + std::to_string(c.budget_ms) + " ms");
        evict(file);
        const std::string before = modified();
        const Opened o = open_in_child(file, c.budget_ms);
        std::printf("[ figures  ] a %.2f GB save on a cold cache, budget %d ms: the opening took %.2f s (%s)\n",
                    static_cast<double>(size) / 1e9, c.budget_ms, o.seconds, o.why[0] ? o.why : "checked, saving");
        ASSERT_NE(o.kind, -1);
        EXPECT_LT(o.seconds, c.at_most);
        // No disk reads 1.5 GB in 300 ms: that check must have been cut short.
        if (c.budget_ms == 300) {
            EXPECT_EQ(o.kind, static_cast<int>(StoreStatus::Kind::fallback));
        }
        // Checked whole in time and saving, or not read on, left as it was, and said so.
        if (o.kind != static_cast<int>(StoreStatus::Kind::saving)) {
            EXPECT_EQ(o.kind, static_cast<int>(StoreStatus::Kind::fallback));
            EXPECT_NE(std::string(o.why).find("takes too long"), std::string::npos) << o.why;
            EXPECT_EQ(modified(), before);
            EXPECT_EQ(fs::file_size(file), size);
        }
    }
}

// The game itself, in a window on the off-screen driver, on the cold save: SIGTERM at any
// moment of its start-up (the check, the session, the window, the first frames) ends it
// within a moment, with exit code 0.
TEST_F(LargeSave, SigtermEndsTheGameWithinAMomentAtAnyPointOfItsStartUp) {
    for (const double after : {0.1, 0.4, 1.0, 2.0, 4.0}) {
        SCOPED_TRACE("SIGTERM after " + std::to_string(after) + " s");
        evict(file);
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) ::_exit(126);
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // SDL's own off-screen window keeps a few bytes
            ::alarm(120);
            const std::string data = (dir / "data").string(), config = (dir / "settings.toml").string();
            ::execl(SUFIA_EXE, SUFIA_EXE, "--data-dir", data.c_str(), "--config", config.c_str(), "--stage", "medal",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(after));
        const auto asked = Clock::now();
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const double took = since(asked);
        std::printf("[ figures  ] SIGTERM %.1f s into the start-up on the cold save: ended %.2f s later\n", after, took);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_LT(took, 2.0);  // a second, and a margin (without the gate: 2.8 s after 0.1 s)
    }
}

}  // namespace
}  // namespace sufia
