// The medal stage in a real window (the off-screen driver) loses nothing on the ways out:
// window close, quit and focus loss write the bank and the field at once; SIGTERM and SIGINT
// stop the frame loop, which saves and ends; a SIGKILL at a random moment loses at most the
// last second of coins. The killed game is a child process playing with the sensible bot,
// reporting its bank after every frame on a pipe; the parent kills it and reads the save.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/WindowHost.h"
#include "app/sim/Bot.h"
#include "app/sim/Player.h"
#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "field/FieldSnapshot.h"
#include "runtime/config/Config.h"
#include "runtime/physics/OdePhysics.h"
#include "runtime/services/DesktopServices.h"
#include "runtime/store/FieldSnapshotStore.h"
#include "runtime/store/SqliteStore.h"
#include "scenes/Registry.h"

namespace sufia {
namespace {

constexpr Size kSmall{360, 640};

// One medal stage in a window with every real part, on the given save.
struct WindowGame {
    SqliteStore store;
    FieldSnapshotStore fields{store.database()};
    Engine engine;
    DesktopServices services{engine, store.database(), load_config("/nonexistent-settings-file-for-tests")};
    OdePhysics physics;
    std::unique_ptr<WindowHost> host;
    SufiaData* board = nullptr;
    CoinMain* field = nullptr;
    std::unique_ptr<sim::Bot> bot;
    sim::MoveCounts moves;

    WindowGame(const std::filesystem::path& db, std::uint64_t seed, std::string& error)
        : store(SqliteStore::open(db)), engine(EngineConfig{seed, 60}) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine.set_store(&store);
        engine.set_field_store(&fields);
        engine.set_physics(&physics);
        register_scenes(engine);
        WindowHostOptions opt;
        opt.window.size = kSmall;
        opt.window.hidden = true;
        opt.fixed_steps = true;  // one engine frame per host frame: the reports see every frame
        host = WindowHost::open(engine, opt, error);
        if (!host) return;
        engine.load_now("MedalGame");
        for (Object o : engine.world().objects())
            if (auto* b = o.get<SufiaData>()) board = b;
        field = board ? board->coinMain() : nullptr;
        bot = sim::make_bot("sensible", seed);
    }
    ~WindowGame() {
        host.reset();
        SDL_Quit();
    }
    // The bot's move, if any, then one displayed frame.
    bool frame() {
        if (auto in = bot->decide(sim::view_of(engine, *board))) sim::apply_input(engine, *board, *in, moves);
        return host->frame();
    }
};

std::filesystem::path fresh_folder(const std::string& name) {
    const auto dir = std::filesystem::path(SUFIA_TEST_OUTPUT_DIR) / "window-save" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// What a later run finds in the save.
struct Saved {
    int bank = -1;
    std::size_t pieces = 0;
    bool has_field = false;
};
Saved read_save(const std::filesystem::path& db) {
    SqliteStore s = SqliteStore::open(db);
    Saved out;
    EXPECT_TRUE(s.moved_aside().empty()) << "the save was torn";
    out.bank = s.get("Coins", -1);
    if (auto f = FieldSnapshotStore(s.database()).load_field()) {
        std::string why;
        auto pieces = decode_field(*f, why);
        EXPECT_TRUE(pieces) << why;
        out.has_field = true;
        out.pieces = pieces ? pieces->size() : 0;
    }
    return out;
}

TEST(WindowSave, ClosingQuittingAndLosingFocusWriteTheBankAndTheFieldAtOnce) {
    const struct {
        const char* what;
        Uint32 type;
        Uint8 window_event;
        bool ends;
    } cases[] = {
        {"window close", SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE, true},
        {"quit (Alt+F4, the desktop's close)", SDL_QUIT, 0, true},
        {"focus lost", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto db = fresh_folder("events") / "progress.db";
        std::string error;
        WindowGame g(db, 7, error);
        if (!g.host) GTEST_SKIP() << "no window here: " << error;
        for (int i = 0; i < 60; ++i) ASSERT_TRUE(g.frame());
        g.field->addCoinScore(37);  // won this very frame: no coalesced write has seen it
        SDL_Event e{};
        e.type = c.type;
        e.window.event = c.window_event;
        SDL_PushEvent(&e);
        EXPECT_EQ(g.host->frame(), !c.ends);
        const Saved s = read_save(db);
        EXPECT_EQ(s.bank, g.field->CoinScore);
        EXPECT_TRUE(s.has_field);
        EXPECT_EQ(s.pieces, capture_field().size());
    }
}

// A child that plays the medal stage in a window and reports "frame bank" after every frame,
// then "end bank" if its frame loop ends (it never returns).
[[noreturn]] void play_and_report(const std::filesystem::path& db, int out) {
    install_stop_signals();
    std::string error;
    {
        WindowGame g(db, 3, error);
        if (!g.host) {
            dprintf(out, "skip %s\n", error.c_str());
            _exit(0);
        }
        while (g.frame()) dprintf(out, "%lld %d\n", static_cast<long long>(g.engine.frame()), g.field->CoinScore);
        dprintf(out, "end %d\n", g.field->CoinScore);
    }
    _exit(0);
}

struct Child {
    pid_t pid = -1;
    FILE* reports = nullptr;
    std::vector<int> banks;  // by reported frame
    std::string last_word;   // "end", "skip", or ""
    int end_bank = -1;

    explicit Child(const std::filesystem::path& db) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            play_and_report(db, fds[1]);
        }
        close(fds[1]);
        reports = fdopen(fds[0], "r");
    }
    ~Child() {
        if (reports) fclose(reports);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Reads reports until `frames` more have come or the child stopped; false at its end.
    bool read(std::size_t frames) {
        char line[512];
        const std::size_t until = banks.size() + frames;
        while (banks.size() < until && fgets(line, sizeof line, reports)) {
            long long f = 0;
            int bank = 0;
            if (std::sscanf(line, "%lld %d", &f, &bank) == 2) {
                banks.push_back(bank);
            } else {
                std::istringstream(line) >> last_word >> end_bank;
                if (last_word == "skip") last_word = line;
                return false;
            }
        }
        return banks.size() == until;
    }
    int wait_exit() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
};

TEST(WindowSave, AKillAtARandomMomentLosesAtMostTheLastSecondOfCoins) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("moment seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto db = fresh_folder("kill") / "progress.db";
    Child child(db);
    ASSERT_GT(child.pid, 0);
    // Once the bot has begun to play (its first move changes the bank), a random frame of
    // the next five seconds, then a random instant inside a frame.
    if (!child.read(1) && child.last_word.rfind("skip", 0) == 0) GTEST_SKIP() << child.last_word;
    while (child.banks.back() == child.banks.front() && child.banks.size() < 1800) ASSERT_TRUE(child.read(1));
    ASSERT_TRUE(child.read(std::uniform_int_distribution<std::size_t>(60, 300)(rng))) << "the child stopped early";
    usleep(std::uniform_int_distribution<useconds_t>(0, 20'000)(rng));
    kill(child.pid, SIGKILL);
    child.read(1'000'000);  // what it reported before it died
    const int status = child.wait_exit();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const std::vector<int>& banks = child.banks;
    const Saved s = read_save(db);
    // Kept: the bank of one of the last 60 frames reported, or of the frame under way when
    // the kill came (a value never reported). A value seen only earlier means a save that lags.
    const std::size_t second = banks.size() > 60 ? banks.size() - 61 : 0;
    const bool recent = std::find(banks.begin() + static_cast<std::ptrdiff_t>(second), banks.end(), s.bank) !=
                        banks.end();
    const bool unreported = std::find(banks.begin(), banks.end(), s.bank) == banks.end();
    EXPECT_TRUE(recent || unreported) << "saved " << s.bank << ", the bank at the kill " << banks.back()
                                      << ", a second before " << banks[second];
    EXPECT_NE(std::set<int>(banks.begin(), banks.end()).size(), 1u) << "the bank never changed: the test saw nothing";
}

TEST(WindowSave, SigtermAndSigintEndTheGameThroughItsFrameLoopLosingNothing) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        const auto db = fresh_folder(std::string("signal-") + std::to_string(sig)) / "progress.db";
        Child child(db);
        ASSERT_GT(child.pid, 0);
        if (!child.read(120) && child.last_word.rfind("skip", 0) == 0) GTEST_SKIP() << child.last_word;
        kill(child.pid, sig);
        EXPECT_FALSE(child.read(1'000'000));
        const int status = child.wait_exit();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a clean exit, not death by the signal";
        ASSERT_EQ(child.last_word, "end");
        const Saved s = read_save(db);
        EXPECT_EQ(s.bank, child.end_bank) << "every coin to the last";
        EXPECT_TRUE(s.has_field);
        EXPECT_GT(s.pieces, 0u);
    }
}

}  // namespace
}  // namespace sufia
