// The save survives a writer killed at any moment: a child process writes the bank over and
// over, telling the parent after each write returns, and is killed with SIGKILL after a
// random wait (sometimes while it is still opening the save). Every reopened save passes the
// integrity check and holds the last value the child had acknowledged or the one after it
// (a write can land before its acknowledgement does). 100 kills by default;
// SUFIA_CRASH_KILLS=1000 for a longer run.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "runtime/store/SqliteStore.h"

namespace sufia {
namespace {

namespace fs = std::filesystem;

int kills_wanted() {
    const char* env = std::getenv("SUFIA_CRASH_KILLS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 100;
}

// The bank's writer: counts up from `from`, one committed write per value, each one
// acknowledged on `ack` once the store has returned.
[[noreturn]] void write_bank(const fs::path& file, std::int32_t from, int ack) {
    SqliteStore s = SqliteStore::open(file);
    if (!s.persistent()) ::_exit(3);
    for (std::int32_t v = from;; ++v) {
        s.set("Coins", v);
        s.set("item1", v % 100);                  // a second key, so a kill can fall between two writes
        if (s.status().not_saving()) ::_exit(5);  // only a write that went through is acknowledged
        if (::write(ack, &v, sizeof v) != sizeof v) ::_exit(4);
    }
}

std::string integrity(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    std::string out = "cannot check";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
}

TEST(StoreCrashTest, AWriterKilledAtRandomMomentsNeverTearsOrLosesTheAcknowledgedBank) {
    const fs::path dir = fs::temp_directory_path() / ("sufia-crash-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path file = dir / "progress.db";
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> wait_us(0, 4000);
    std::int32_t acknowledged = 100;
    SqliteStore::open(file).set("Coins", acknowledged);

    const int kills = kills_wanted();
    int kills_mid_write = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(p[0]);
            write_bank(file, acknowledged + 1, p[1]);
        }
        ::close(p[1]);
        std::int32_t v = 0;
        // One kill in five comes while the child is still opening (and maybe recovering)
        // the save; the rest once it is writing.
        const bool while_writing = random() % 5 != 0;
        if (while_writing && ::read(p[0], &v, sizeof v) == sizeof v) {
            acknowledged = v;
            ++kills_mid_write;
        }
        ::usleep(static_cast<useconds_t>(wait_us(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
        while (::read(p[0], &v, sizeof v) == sizeof v) acknowledged = v;
        ::close(p[0]);

        ::testing::internal::CaptureStderr();
        SqliteStore reopened = SqliteStore::open(file);
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(reopened.persistent()) << said;
        ASSERT_EQ(said, "");
        ASSERT_EQ(integrity(reopened.handle()), "ok");
        const std::int32_t coins = reopened.get("Coins");
        ASSERT_GE(coins, acknowledged);
        ASSERT_LE(coins, acknowledged + 1);
        acknowledged = coins;
    }
    EXPECT_GT(kills_mid_write, kills / 2);
    EXPECT_TRUE(fs::exists(file));
    for (const auto& e : fs::directory_iterator(dir))  // nothing moved aside, ever
        EXPECT_EQ(e.path().filename().string().find(".corrupt"), std::string::npos) << e.path();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sufia
