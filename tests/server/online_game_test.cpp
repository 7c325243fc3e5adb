// The game online, end to end, on real parts: a real sufia-server (its embedded database, one
// worker) on a loopback port, the game's session with its time-stage runs and a window on
// SDL's off-screen driver. A bot plays each 300-second stage frame by frame (its inputs taped
// as a player's taps are), so the result carries the window's own replay; the server re-runs
// it and ranks it, and the ranking screen shows it with its tick. A daily stage played while
// the server is stopped waits in the outbox, the menu says so, and it is sent and ranked once
// the server is back, after the game was closed and started again.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/session/TimeRuns.h"
#include "app/sim/Bot.h"
#include "app/sim/Player.h"
#include "app/sim/Replay.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "tests/server/Harness.h"
#include "tests/server/OnlineWindow.h"

namespace sufia {
namespace {

using namespace server::test;

struct OnlineGame : ::testing::Test {
    TempDir dir;
    std::unique_ptr<ServerProcess> server;
    int port = 0;
    int items_at_start = -1;  // what the stage saw of item 1 as the last play began

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override { SDL_Quit(); }

    // Port 0 the first time; the same port again after a stop, as a restarted server keeps
    // its address.
    void start_server() {
        server = std::make_unique<ServerProcess>(std::vector<std::string>{"--listen", "127.0.0.1:" + std::to_string(port),
                                                                          "--data-dir", dir.path + "/server",
                                                                          "--workers", "1",
                                                                          // the bot plays faster than time
                                                                          "--daily-pace", "0"},
                                                 dir.path + "/server.log");
        port = server->port();
        ASSERT_GT(port, 0) << server->log();
    }

    Game open_game() { return server::test::open_game(dir.path, port); }

    // One time stage, played to its result by a bot as fast as the engine goes.
    void play_time_stage(Game& g, bool daily) {
        Engine& engine = g.session->engine();
        if (daily) g.session->store().set(TimeRuns::kDailyMark, 1);
        engine.request_load("TimeGame");
        engine.step_frame();
        SufiaData* board = g.session->board();
        ASSERT_NE(board, nullptr);
        items_at_start = engine.store()->get("item1");
        auto bot = sim::make_bot("sensible", 99);
        sim::MoveCounts counts;
        // 300 s and the countdown, and a fever running at time-up holds the clock until it ends.
        for (int f = 0; f < 420 * 60 && !(board->EndFlag && board->TimeUpset.active()); ++f) {
            if (auto in = bot->decide(sim::view_of(engine, *board))) {
                sim::apply_input(engine, *board, *in, counts);
                engine.tape_input(sim::input_name(in->kind), in->arg);
            }
            engine.step_frame();
        }
        ASSERT_TRUE(board->EndFlag);
    }

    static OutboxEntry last_of(OnlineScores& s) {
        const auto box = s.outbox();
        return box.empty() ? OutboxEntry{} : box.back();
    }

    // The texts the ranking screen shows now.
    static std::vector<std::string> screen_texts(Game& g) {
        std::vector<std::string> out;
        for (const UiEntry& e : g.host->ranking().entries())
            if (e.text) out.push_back(e.text->text);
        return out;
    }
    static bool shows(const std::vector<std::string>& texts, const std::string& what) {
        for (const std::string& t : texts)
            if (t.find(what) != std::string::npos) return true;
        return false;
    }
};

TEST_F(OnlineGame, TimeAndDailyStagesArePostedVerifiedAndRankedAndAnOfflinePlayWaitsForTheServer) {
    ASSERT_NO_FATAL_FAILURE(start_server());
    {
        Game g = open_game();
        if (!g.host) GTEST_SKIP() << "no window with an OpenGL 3.3 core context here";
        g.session->store().set("item1", 5);
        // Signed up and a ranked play's seed at hand, all from the frame.
        ASSERT_TRUE(frames_until(
            g, [&] { return g.scores().signed_up(); }, 20))
            << g.scores().status();
        ASSERT_TRUE(frames_until(
            g, [&] { return g.scores().ticket_ready(); }, 20))
            << g.scores().status();

        // The ranked play: the ticket's seed, and none of the player's stored items.
        ASSERT_NO_FATAL_FAILURE(play_time_stage(g, false));
        TimeRuns& runs = *g.session->time_runs();
        EXPECT_FALSE(runs.play().empty());
        EXPECT_EQ(items_at_start, 0) << "a ranked play starts with no stored items";
        EXPECT_EQ(g.session->store().get("item1"), 5) << "the player's own count is untouched during it";
        const OutboxEntry sent = last_of(g.scores());
        ASSERT_EQ(sent.board, "time");
        EXPECT_EQ(sent.play, runs.play());
        g.session->engine().request_load("TopMenu");
        g.session->engine().step_frame();
        EXPECT_GE(g.session->store().get("item1"), 5) << "the player's own items are kept";

        ASSERT_TRUE(frames_until(
            g, [&] { return last_of(g.scores()).status == "verified"; }, 240))
            << last_of(g.scores()).status << " " << last_of(g.scores()).note << "\n"
            << server->log();
        EXPECT_EQ(last_of(g.scores()).rank, 1);
        const Standing st = g.session->online()->last_standing();
        EXPECT_EQ(st.world_rank, 1);

        // The world board on the ranking screen: the player's row with its tick.
        g.session->engine().game_services()->show_leaderboard();
        ASSERT_TRUE(frames_until(
            g, [&] { return g.scores().board("time").loaded; }, 10));
        const auto texts = screen_texts(g);
        EXPECT_TRUE(shows(texts, "World ranking"));
        EXPECT_TRUE(shows(texts, g.scores().player() + " \u2713"));
        EXPECT_TRUE(shows(texts, std::to_string(sent.score)));
        EXPECT_TRUE(shows(texts, "\u2713 verified, world rank 1"));
        g.session->game_services().close_screen();

        // The server goes; the day's stage is played and its result waits.
        server.reset();
        ASSERT_NO_FATAL_FAILURE(play_time_stage(g, true));
        EXPECT_EQ(last_of(g.scores()).board, "daily-" + runs.day());
        g.session->engine().request_load("TopMenu");
        ASSERT_TRUE(frames_until(
            g, [&] { return !g.scores().reachable(); }, 20));
        // The notice may still show the line from before the server went ("1 result waiting")
        // for a frame or two; it must come to say the game is offline.
        EXPECT_TRUE(frames_until(
            g, [&] { return g.host->online_notice().text().find("Offline") != std::string::npos; }, 5))
            << g.host->online_notice().text();
        EXPECT_NE(g.host->online_notice().text().find("1 result waiting"), std::string::npos);
        EXPECT_EQ(last_of(g.scores()).status, "waiting");
    }
    // The game is closed; the server comes back on its address; the game starts again.
    ASSERT_NO_FATAL_FAILURE(start_server());
    Game g = open_game();
    ASSERT_TRUE(g.host);
    ASSERT_TRUE(frames_until(
        g, [&] { return last_of(g.scores()).status == "verified"; }, 240))
        << last_of(g.scores()).status << " " << last_of(g.scores()).note << "\n"
        << server->log();
    const OutboxEntry daily = last_of(g.scores());
    EXPECT_EQ(daily.rank, 1);
    EXPECT_EQ(g.scores().waiting(), 0);

    // The daily page of the ranking: today's board from the server, the player ticked.
    g.session->engine().game_services()->show_leaderboard();
    g.host->ranking().show_daily(true);
    ASSERT_TRUE(frames_until(
        g, [&] { return g.scores().board(daily.board).loaded; }, 10));
    const auto texts = screen_texts(g);
    EXPECT_TRUE(shows(texts, "Daily ranking"));
    EXPECT_TRUE(shows(texts, "Today " + daily.board.substr(6)));
    EXPECT_TRUE(shows(texts, g.scores().player() + " \u2713"));
    EXPECT_TRUE(shows(texts, std::to_string(daily.score)));
}

}  // namespace
}  // namespace sufia
