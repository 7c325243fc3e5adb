// The game binary's window runs, end to end on the off-screen driver: a run without --seed
// takes a fresh seed and says which, --seed with that number plays the very same run, and
// a time stage entered straight from the command line puts its score on the leaderboard.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/services/LocalGameServices.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {
namespace {

namespace fs = std::filesystem;

struct GameRun {
    int code = -1;
    std::string out;
    std::string picture;  // the screenshot's bytes
};

// The game in a fresh data folder, writing a screenshot after `after` seconds.
GameRun run_game(const std::string& name, const std::string& args, double after) {
    const fs::path dir = fs::path(SUFIA_TEST_OUTPUT_DIR) / "host-run" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path shot = dir / "shot.png";
    // As for the other runs of the binary: in a sanitizer build the GL driver's own leaks at
    // exit are not ours (tests/CMakeLists.txt says more).
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" +
                            std::string(SUFIA_EXE) + "' --data-dir '" + (dir / "data").string() +
                            "' --config /nonexistent-settings " + args + " --screenshot '" + shot.string() +
                            "' --after " + std::to_string(after) + " 2>/dev/null";
    GameRun r;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) r.out += buf;
        r.code = pclose(p);
    }
    std::ifstream png(shot, std::ios::binary);
    r.picture.assign(std::istreambuf_iterator<char>(png), {});
    return r;
}

// The number after "run seed " in what the game printed, or "".
std::string seed_of(const GameRun& r) {
    const std::string key = "run seed ";
    const std::size_t at = r.out.find(key);
    if (at == std::string::npos) return "";
    std::size_t end = at + key.size();
    while (end < r.out.size() && r.out[end] >= '0' && r.out[end] <= '9') ++end;
    return r.out.substr(at + key.size(), end - at - key.size());
}

TEST(HostRun, AWindowRunTakesAFreshSeedSaysItAndSeedPlaysItAgain) {
    const GameRun first = run_game("first", "--stage medal", 2.0);
    const GameRun second = run_game("second", "--stage medal", 2.0);
    ASSERT_EQ(first.code, 0) << first.out;
    ASSERT_FALSE(first.picture.empty());
    const std::string seed = seed_of(first);
    ASSERT_FALSE(seed.empty()) << first.out;
    EXPECT_NE(seed, seed_of(second)) << "every launch deals anew";
    EXPECT_NE(first.picture, second.picture) << "another seed, another board";

    const GameRun again = run_game("again", "--stage medal --seed " + seed, 2.0);
    EXPECT_EQ(seed_of(again), seed);
    EXPECT_EQ(again.picture, first.picture) << "the shared seed replays the run to the pixel";
}

TEST(HostRun, ATimeStageEnteredFromTheCommandLineReachesTheLeaderboard) {
    const GameRun r = run_game("time", "--stage time --seed 5", 306.0);
    ASSERT_EQ(r.code, 0) << r.out;
    SqliteStore save = SqliteStore::open(fs::path(SUFIA_TEST_OUTPUT_DIR) / "host-run/time/data/progress.db");
    LocalGameServices board(save.database(), "reader", "sufia.time_stage");
    EXPECT_EQ(board.best("sufia.time_stage").size(), 1u) << "the host signed the player in at start-up";
}

}  // namespace
}  // namespace sufia
