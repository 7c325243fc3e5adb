// Players' names in the window, on real parts: a real sufia-server (no workers: results are
// ranked through the service's own verdict on the server's database), the game's session with
// a window on SDL's off-screen driver, and the player's own keys. The ranking asks once for a
// name with the default offered, takes what is typed (the M key types, it does not mute),
// shows names on the world board, shows the server's refusal of a taken name on the card, and
// does not ask again, not even after the game is started again.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/Engine.h"
#include "server/Service.h"
#include "tests/server/Harness.h"
#include "tests/server/OnlineWindow.h"

namespace sufia {
namespace {

using namespace server::test;

void key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
}
void text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, t, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}
// A press and release on a canvas rect's centre (the window is the canvas's own size).
void click(Rect r) {
    SDL_Event e{};
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(r.x + r.w / 2);
    e.button.y = 1280 - 1 - static_cast<int>(r.y + r.h / 2);
    e.type = SDL_MOUSEBUTTONDOWN;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
}

struct OnlineNames : ::testing::Test {
    TempDir dir;
    std::unique_ptr<ServerProcess> server;
    int port = 0;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        server = std::make_unique<ServerProcess>(std::vector<std::string>{"--listen", "127.0.0.1:0", "--data-dir",
                                                                          dir.path + "/server", "--workers", "0"},
                                                 dir.path + "/server.log");
        port = server->port();
        ASSERT_GT(port, 0) << server->log();
    }
    void TearDown() override { SDL_Quit(); }

    Game open_game() { return server::test::open_game(dir.path, port); }
    static void frames(Game& g, int n) {
        for (int i = 0; i < n; ++i) g.host->frame();
    }
    static bool shows(Game& g, const std::string& what) {
        for (const UiEntry& e : g.host->ranking().entries())
            if (e.text && e.text->text.find(what) != std::string::npos) return true;
        return false;
    }
    static void clear_field(Game& g) {
        for (int i = 0; i < 20; ++i) key(SDLK_BACKSPACE);
        frames(g, 1);
        EXPECT_EQ(g.card().typed(), "");
    }
    // A verified result on the time board, written as a worker's verdict would be.
    void rank(server::Service& service, const std::string& player, std::int64_t score) {
        server::NewResult r;
        r.player = std::stoll(player);
        r.board = "time";
        r.rules_version = sim::kRulesVersion;
        r.score = score;
        r.state_hash = "ab";
        r.replay = short_replay(1) + player;
        ASSERT_EQ(service.submit(r, 1000).kind, server::Submitted::Accepted);
        const auto job = service.lease(1001, 60);
        ASSERT_TRUE(job);
        ASSERT_TRUE(service.finish(*job, server::ResultStatus::Verified, "", score, "ab", 1002));
    }
};

TEST_F(OnlineNames, AskedOnceTypedShownOnTheBoardAndATakenNameIsRefusedOnTheCard) {
    server::Pool pool(server::parse_db_target("", dir.path + "/server"), 2);
    server::Service service(pool);
    Http http(port);
    std::string me;
    {
        Game g = open_game();
        if (!g.host) GTEST_SKIP() << "no window with an OpenGL 3.3 core context here";
        ASSERT_TRUE(frames_until(
            g, [&] { return g.scores().signed_up() && !g.scores().name().name.empty(); }, 20))
            << g.scores().status();
        me = g.scores().player();
        EXPECT_EQ(g.scores().name().name, "Player " + me);

        // The first opening online asks, the default offered.
        g.session->engine().game_services()->show_leaderboard();
        frames(g, 2);
        ASSERT_TRUE(g.card().is_open());
        EXPECT_EQ(g.card().typed(), "Player " + me);
        EXPECT_TRUE(shows(g, "Your name on the boards"));
        EXPECT_TRUE(shows(g, "Keep"));

        // Typed with the keys: M types an M (the sound stays on), what no name holds is left out.
        clear_field(g);
        key(SDLK_m);
        text("M");
        text("ia <Lima>");
        frames(g, 1);
        EXPECT_EQ(g.card().typed(), "Mia Lima");
        EXPECT_FALSE(g.host->muted());
        key(SDLK_RETURN);
        ASSERT_TRUE(frames_until(
            g, [&] { return !g.card().is_open(); }, 10))
            << g.card().message();
        EXPECT_EQ(service.name_of(std::stoll(me)).name, "Mia Lima");
        EXPECT_TRUE(service.name_of(std::stoll(me)).chosen);

        // Two more players: one named, one who never picked a name; all three ranked.
        const Player bea = new_player(http), cal = new_player(http);
        ASSERT_EQ(http.post("/v1/players/me/name", R"({"name":"Bea"})", bea.token).status, 200);
        ASSERT_NO_FATAL_FAILURE(rank(service, me, 500));
        ASSERT_NO_FATAL_FAILURE(rank(service, bea.id, 400));
        ASSERT_NO_FATAL_FAILURE(rank(service, cal.id, 300));
        g.session->game_services().close_screen();
        frames(g, 1);
        g.session->engine().game_services()->show_leaderboard();
        ASSERT_TRUE(frames_until(
            g, [&] { return g.scores().board("time").top.size() == 3; }, 10));
        EXPECT_FALSE(g.card().is_open()) << "asked once only";
        EXPECT_TRUE(shows(g, "Mia Lima \u2713"));
        EXPECT_TRUE(shows(g, "Bea \u2713"));
        EXPECT_TRUE(shows(g, "You play as Mia Lima"));
        EXPECT_TRUE(shows(g, "Player " + cal.id + " \u2713"));
        for (const UiEntry& e : g.host->ranking().entries()) {
            if (e.text) {
                EXPECT_NE(e.text->text, me + " \u2713") << "a bare number on the board";
            }
        }

        // Changing it to a taken name: the server's refusal on the card, which stays open.
        click(LeaderboardOverlay::kName);
        frames(g, 1);
        ASSERT_TRUE(g.card().is_open());
        EXPECT_TRUE(shows(g, "Change your name"));
        EXPECT_TRUE(shows(g, "Cancel"));
        clear_field(g);
        text("BEA");
        key(SDLK_RETURN);
        ASSERT_TRUE(frames_until(
            g, [&] { return !g.scores().name().sending && g.card().message().find("taken") != std::string::npos; }, 10))
            << g.card().message();
        EXPECT_TRUE(g.card().is_open());
        EXPECT_TRUE(shows(g, "that name is taken"));
        // Cut short before it is sent: the rule's own words, nothing sent.
        clear_field(g);
        text("Mi");
        key(SDLK_RETURN);
        frames(g, 1);
        EXPECT_NE(g.card().message().find("too short"), std::string::npos) << g.card().message();
        key(SDLK_ESCAPE);
        frames(g, 1);
        EXPECT_FALSE(g.card().is_open());
        EXPECT_EQ(g.scores().name().name, "Mia Lima");
    }
    // Started again: the name is the saved one, and the ranking does not ask again.
    Game g = open_game();
    ASSERT_TRUE(g.host);
    ASSERT_TRUE(frames_until(
        g, [&] { return g.scores().signed_up(); }, 20));
    EXPECT_EQ(g.scores().name().name, "Mia Lima");
    g.session->engine().game_services()->show_leaderboard();
    frames(g, 5);
    EXPECT_FALSE(g.card().is_open());

    // Reading boards the player is not on (the daily pages) answered no 404.
    for (const json& e : log_events(server->log(), "request")) EXPECT_NE(e.value("status", 0), 404) << e.dump();
}

}  // namespace
}  // namespace sufia
