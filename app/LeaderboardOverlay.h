#pragma once
// What the window shows of the leaderboards while the game services' screen is open: a
// full-screen board with a close button and a switch between two pages. It takes the pointer
// and the back key until it is closed.
//   Time stage: the world board when online and read (the top ten, or the top seven and the
//     player's own place with its neighbours; every world entry was re-run by the server, so
//     each has its tick), else the device's best ten (ticked once --verify re-ran them).
//   Daily: today's and yesterday's daily boards (UTC), from the server when online, else the
//     device's own daily table.
// Below the rows, one line: the online status (offline, results waiting) or how the player's
// last result stands online (a tick once verified, a mark while pending, a cross if refused).
// World rows show the players' names. Online, a Name button opens the name card
// (NameOverlay), and the first opening online asks for a name once.

#include <SDL.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/ModalButton.h"
#include "app/NameOverlay.h"
#include "engine/Engine.h"
#include "runtime/render/Layout.h"
#include "runtime/render/UiList.h"
#include "runtime/services/LocalGameServices.h"

namespace sufia {

class OnlineGameServices;

class LeaderboardOverlay {
public:
    explicit LeaderboardOverlay(Engine& engine);
    // The game services whose leaderboard screen it shows; none: nothing is shown.
    void set_services(LocalGameServices* services) { services_ = services; }
    // The online board beside them; none: the device's boards only.
    void set_online(OnlineGameServices* online) { online_ = online; }
    void set_clock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }
    // The page's text box for the name card (none: the window's own key events).
    void set_text_box(TextBox* box) { naming_.set_text_box(box); }
    // The window's size and its smallest text in canvas units, once a frame: texts are fitted
    // at no less than that, so that none runs out of its box on a small phone.
    void set_window(Size window, float min_text_units) {
        window_ = window;
        min_text_ = min_text_units;
        naming_.set_min_text(min_text_units);
    }
    NameOverlay& naming() { return naming_; }
    // The name card is open (it takes the keys the window would: M is typed, not a mute).
    bool typing() const { return naming_.is_open(); }

    bool handle(const SDL_Event& e, Size window);
    std::vector<UiEntry> entries();
    bool daily_page() const { return daily_; }
    void show_daily(bool daily) { daily_ = daily; }

    static constexpr int kRows = 10;
    static constexpr Rect kClose{230, 150, 260, 96};
    static constexpr Rect kSwitch{500, 150, 170, 96};
    static constexpr Rect kName{50, 150, 170, 96};

    // The mark a result's online state gets on screen.
    static std::string mark_of(const std::string& status);

    static constexpr float kRankSize = 30, kNameSize = 28, kScoreSize = 30;
    // Text is set no smaller than this share of its size; a score, smaller still, so that any
    // 64-bit score shows whole.
    static constexpr float kLeast = 0.6f, kLeastScore = 0.4f;
    const std::vector<UiText>& names() const { return names_; }
    const std::vector<UiText>& scores() const { return scores_; }

private:
    void set_fitted(UiText& t, const std::string& text, float size, float least) const;
    bool name_button() const;
    struct Row {
        std::string rank, name, score;
        bool me = false, heading = false;
    };
    std::vector<Row> time_rows();
    std::vector<Row> daily_rows();
    std::string status_line();

    LocalGameServices* services_ = nullptr;
    OnlineGameServices* online_ = nullptr;
    std::function<std::time_t()> clock_;
    bool daily_ = false, was_open_ = false, switch_pressed_ = false, name_pressed_ = false, asked_ = false;
    Size window_{720, 1280};
    float min_text_ = 0;
    UiImage shade_, board_, trophy_, close_, switch_, name_;
    UiText title_, empty_, close_words_, switch_words_, status_, name_words_;
    std::vector<UiImage> stripes_;
    std::vector<UiText> ranks_, names_, scores_;
    ModalButton button_;
    NameOverlay naming_;
};

}  // namespace sufia
