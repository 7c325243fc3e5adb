// The world board and the name card at the sizes players use, measured with the window's own
// font: on phones 320 and 390 CSS px wide (the page, where no text is drawn under 12 CSS px)
// and in small and full desktop windows, every line of the ranking with players' names of 16
// letters, and every line of the name card with the longest name and refusals, stays inside
// its box; a name of ordinary width shows whole even at 320.

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <deque>
#include <string>
#include <vector>

#include "app/LeaderboardOverlay.h"
#include "app/WindowHost.h"
#include "runtime/services/OnlineGameServices.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {
namespace {

// A server answering at once from fixed texts, by the request's path.
class CannedHttp final : public HttpClient {
public:
    void send(HttpRequest request, Done done) override { queued_.push_back({std::move(request), std::move(done)}); }
    void poll() override {
        auto now = std::move(queued_);
        queued_.clear();
        for (auto& [req, done] : now) done(answer(req));
    }
    int in_flight() const override { return static_cast<int>(queued_.size()); }

private:
    static HttpResponse answer(const HttpRequest& r) {
        const std::string path = r.url.substr(r.url.find("/v1/"));
        if (path == "/v1/players")
            return {201, R"({"player":"4711","token":")" + std::string(64, 'a') + R"(","name":"Player 4711"})", ""};
        if (path.find("/top") != std::string::npos) {
            std::string entries;
            const char* names[] = {"WWWWWWWWWWWWWWWW",
                                   "Maximilian Weber",
                                   "Player 1234567",
                                   "\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89"
                                   "\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89",
                                   "Ana Lima",
                                   "mmmmmmmmmmmmmmmm",
                                   "Player 4711",
                                   "O'Neil-Smith_jr.",
                                   "Zo\xC3\xAB",
                                   "Bea"};
            for (int i = 0; i < 10; ++i)
                entries += std::string(i ? "," : "") + R"({"rank":)" + std::to_string(i + 1) + R"(,"player":")" +
                           std::to_string(100 + i) + R"(","name":")" + names[i] + R"(","score":)" +
                           std::to_string(99999 - i) + R"(,"result_id":"1"})";
            return {200, R"({"board":"time","entries":[)" + entries + "]}", ""};
        }
        if (path.find("/around/") != std::string::npos) return {200, R"({"entries":[]})", ""};
        if (path == "/v1/players/me/name") return {409, R"({"error":"that name belongs to another player"})", ""};
        return {503, R"({"error":"busy"})", ""};
    }
    std::deque<std::pair<HttpRequest, Done>> queued_;
};

float drawn_width(const UiText& t, float least) {
    TTF_Font* font = TTF_OpenFont(SUFIA_UI_FONT, static_cast<int>(std::max(t.size, least) * 10));
    int w = -1, h = 0;
    if (font) TTF_SizeUTF8(font, t.text.c_str(), &w, &h);
    TTF_CloseFont(font);
    return static_cast<float>(w) / 10.f;
}

TEST(NameFit, TheWorldBoardAndTheNameCardFitPhonesAndWindows) {
    ASSERT_EQ(TTF_Init(), 0);
    SqliteStore save = SqliteStore::in_memory();
    LocalGameServices local(save.database(), "Player", "sufia.time");
    local.initialise({});
    local.activate();
    local.sign_in({});
    OnlineGameServices online(local, std::make_unique<OnlineScores>(save.database(), "http://scores.test",
                                                                    std::make_unique<CannedHttp>()));
    Engine engine;
    engine.set_game_services(&online);
    LeaderboardOverlay overlay(engine);
    overlay.set_services(&local);
    overlay.set_online(&online);
    for (int i = 0; i < 3; ++i) online.scores().poll();
    ASSERT_TRUE(online.scores().signed_up());
    online.show_leaderboard();
    for (int i = 0; i < 3; ++i) online.scores().poll();
    ASSERT_EQ(online.scores().board("time").top.size(), 10u);

    struct Screen {
        const char* what;
        Size window;  // window units: CSS px in the page
    };
    for (const Screen& s : {Screen{"a phone 320 wide", {320, 693}}, Screen{"a phone 390 wide", {390, 844}},
                            Screen{"a small window", {360, 640}}, Screen{"a full window", {720, 1280}}}) {
        SCOPED_TRACE(s.what);
        const float least = WindowHost::kMinTextUnits * 720.f / static_cast<float>(s.window.w);
        overlay.set_window(s.window, least);
        auto all_fit = [&](const std::vector<UiEntry>& entries) {
            int texts = 0;
            for (const UiEntry& e : entries) {
                if (!e.text || e.text->text.empty() || e.text->text.find('\n') != std::string::npos) continue;
                ++texts;
                EXPECT_GE(e.text->size, least - 1e-3f) << e.text->text;
                EXPECT_LE(drawn_width(*e.text, least), e.text->rect.w) << e.text->text << " at " << e.text->size;
            }
            return texts;
        };
        // The board, with the card the first opening asks with.
        if (online.scores().name().asked) overlay.naming().open(online.scores(), true);
        std::vector<UiEntry> shown = overlay.entries();
        ASSERT_TRUE(overlay.naming().is_open()) << "asked on the first opening";
        EXPECT_GT(all_fit(shown), 30);
        bool ordinary_whole = false;
        for (const UiText& n : overlay.names()) ordinary_whole = ordinary_whole || n.text == "Player 1234567 \u2713";
        EXPECT_TRUE(ordinary_whole) << "a name of ordinary width shows whole";

        // The card with the widest name there is, and with the refusals it shows.
        NameOverlay& card = overlay.naming();
        for (int i = 0; i < 20; ++i) card.backspace();
        card.type("WWWWWWWWWWWWWWWWWW");
        EXPECT_EQ(card.typed(), "WWWWWWWWWWWWWWWW") << "sixteen letters at most";
        EXPECT_GT(all_fit(overlay.entries()), 5);
        for (const char* typed : {"W<", "!!!", "Wi"}) {
            for (int i = 0; i < 20; ++i) card.backspace();
            card.type(typed);
            card.save();
            all_fit(overlay.entries());
        }
        for (int i = 0; i < 20; ++i) card.backspace();
        card.type("Taken Name");
        card.save();
        online.scores().poll();
        overlay.entries();
        EXPECT_EQ(card.message(), "that name belongs to another player");
        all_fit(overlay.entries());
        card.dismiss();
    }
    TTF_Quit();
}

}  // namespace
}  // namespace sufia
