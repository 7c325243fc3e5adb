/*
 * Draws the ranking screen over the scene and handles its three buttons and the name card. Each
 * frame entries() gathers plain text rows from time_rows() or daily_rows(), then fits them into a
 * fixed set of stripes and texts laid out once by the constructor. handle() changes only small
 * flags, such as which page is up, and the next entries() call shows the result. Services and the
 * online side are borrowed pointers: without services nothing is drawn, and without the online
 * side the device's own tables are used.
 */
#include "app/LeaderboardOverlay.h"

#include <algorithm>
#include <string>

#include "app/TextFit.h"
#include "app/sim/Daily.h"
#include "runtime/services/OnlineGameServices.h"

namespace sufia {

namespace {
constexpr Color kGold{1, 0.86f, 0.35f, 1};
constexpr Color kInk{0.08f, 0.05f, 0.2f, 1};
constexpr Color kRow{0.92f, 0.93f, 1, 1};
constexpr Color kMe{0.55f, 1, 0.6f, 1};
// Stands for any day's heading: "Yesterday " is longer than "Today ", and the zeros take the place
// of the date's digits.
constexpr std::string_view kLongestHeading = "Yesterday 0000-00-00";
constexpr float kHeadingShare = 0.95f;
// Leaves three of the ten rows for the player's place and its neighbours.
constexpr int kTopWithOwn = 7;  // the world page's top rows when the player's place is shown below

void words(UiText& t, Rect rect, float size, Color colour, TextAlign align = TextAlign::Center, float outline = 0) {
    t.rect = rect;
    t.size = size;
    t.color = colour;
    t.align = align;
    t.outline = outline;
    t.outline_color = kInk;
}
}  // namespace

// A status not named here falls through to the ellipsis, so a new final state needs its own line,
// or it will look as if it were still waiting.
std::string LeaderboardOverlay::mark_of(const std::string& status) {
    if (status == "verified") return "\u2713";
    if (status == "rejected" || status == "refused") return "\u2717";
    if (status == "local") return "";
    return "\u2026";  // waiting to be sent, or sent and not yet re-run
}

// The row vectors get their full size here and must never grow or shrink, because entries() hands
// out pointers to their elements. The real clock is only the default; set_clock replaces it.
LeaderboardOverlay::LeaderboardOverlay(Engine& engine)
    : clock_([] { return std::time(nullptr); }), stripes_(kRows), ranks_(kRows), names_(kRows), scores_(kRows),
      naming_(engine) {
    shade_.rect = {0, 0, 720, 1280};
    shade_.tint = {0.02f, 0.02f, 0.08f, 0.7f};
    board_.texture = engine.texture("dialog");
    board_.rect = {30, 110, 660, 1100};
    trophy_.texture = engine.texture("trophy");
    trophy_.rect = {300, 1030, 120, 120};
    words(title_, {40, 940, 640, 80}, 52, kGold, TextAlign::Center, 3);
    words(empty_, {80, 560, 560, 200}, 30, {0.85f, 0.87f, 1, 1});
    close_.texture = engine.texture("button_red");
    close_.rect = kClose;
    words(close_words_, kClose, 34, {1, 1, 1, 1}, TextAlign::Center, 2);
    close_words_.text = "Close";
    switch_.texture = engine.texture("button_orange");
    switch_.rect = kSwitch;
    words(switch_words_, kSwitch, 28, {1, 1, 1, 1}, TextAlign::Center, 2);
    name_.texture = engine.texture("button_blue");
    name_.rect = kName;
    words(name_words_, kName, 28, {1, 1, 1, 1}, TextAlign::Center, 2);
    words(status_, {50, 252, 620, 48}, 21, {1, 0.9f, 0.75f, 1});
    for (int i = 0; i < kRows; ++i) {
        // The canvas counts upwards, so rows go down from 860 in steps of 62, each 56 high with a
        // gap of 6. The tenth starts at 302, just above the status line, which ends at 300.
        const float y = 860 - 62.f * static_cast<float>(i);
        stripes_[static_cast<std::size_t>(i)].rect = {70, y, 580, 56};
        stripes_[static_cast<std::size_t>(i)].tint = i % 2 ? Color{1, 1, 1, 0.04f} : Color{1, 1, 1, 0.1f};
        words(ranks_[static_cast<std::size_t>(i)], {80, y, 70, 56}, kRankSize, kRow, TextAlign::Right);
        words(names_[static_cast<std::size_t>(i)], {165, y, 290, 56}, kNameSize, kRow, TextAlign::Left);
        words(scores_[static_cast<std::size_t>(i)], {465, y, 175, 56}, kScoreSize, kRow, TextAlign::Right);
        // Never wrapped: the drawn font's own widths have the last word (see fit_line).
        ranks_[static_cast<std::size_t>(i)].least = names_[static_cast<std::size_t>(i)].least = kLeast;
        scores_[static_cast<std::size_t>(i)].least = kLeastScore;
    }
}

// Sets `text` at `size` or smaller, but not below the `least` share or the window's smallest text.
// With size 30 and least 0.6 the range is 18 to 30; a smallest text of 24 makes it 24 to 30, and
// one of 40 fixes it at 40.
void LeaderboardOverlay::set_fitted(UiText& t, const std::string& text, float size, float least) const {
    const float at = std::max(size, min_text_);
    const FittedLine line = fit_line(text, t.rect.w, at, std::max(at * least, min_text_));
    t.text = line.text;
    t.size = line.size;
}

bool LeaderboardOverlay::name_button() const { return online_ && online_->scores().signed_up(); }

// Order matters: a closed screen clears all press state and lets the event go, an open name card
// then takes everything, and only after that do the Name and Switch buttons get their turn.
// Whatever is left goes to the close button's handler.
bool LeaderboardOverlay::handle(const SDL_Event& e, Size window) {
    LocalGameServices* s = services_;
    if (!s || !s->screen_open()) {
        button_.reset();
        switch_pressed_ = name_pressed_ = false;
        naming_.close();
        return false;
    }
    if (naming_.is_open()) return naming_.handle(e, window);
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        // SDL counts y down from the top while the canvas counts up, hence the flip; the halves
        // aim at the pixel's centre. In a window 1280 high, y 0 becomes 1279.5 and y 1279 becomes
        // 0.5.
        const Vec2 p = to_canvas(window, {static_cast<float>(e.button.x) + 0.5f,
                                          static_cast<float>(window.h - 1 - e.button.y) + 0.5f});
        if (e.button.button == SDL_BUTTON_LEFT && name_button() && kName.contains(p)) {
            // Acts on release, and only after a press was noted on this button. The false marks a
            // card the player asked for; entries() passes true when it opens the card unprompted.
            if (e.type == SDL_MOUSEBUTTONDOWN) name_pressed_ = true;
            else if (name_pressed_) naming_.open(online_->scores(), false);
            if (e.type == SDL_MOUSEBUTTONUP) name_pressed_ = false;
            return true;
        }
        if (e.button.button == SDL_BUTTON_LEFT && kSwitch.contains(p)) {
            if (e.type == SDL_MOUSEBUTTONDOWN) switch_pressed_ = true;
            else if (switch_pressed_) daily_ = !daily_;
            if (e.type == SDL_MOUSEBUTTONUP) switch_pressed_ = false;
            return true;
        }
    }
    return button_.handle(e, window, kClose, [s] { s->close_screen(); });
}

// Builds the time page. A world board that is not loaded, or is loaded but empty, falls through to
// the device's own rows.
std::vector<LeaderboardOverlay::Row> LeaderboardOverlay::time_rows() {
    std::vector<Row> out;
    if (online_) {
        const WorldBoard& w = online_->scores().board("time");
        if (w.loaded && !w.top.empty()) {
            // The player's surroundings are added only if the player is missing from the top list.
            // Someone ranked 42nd with neighbours 41 and 43 sees ranks 1 to 7, then 41 to 43;
            // someone ranked 5th sees the plain top ten.
            const bool own_below = !w.around.empty() &&
                                   std::none_of(w.top.begin(), w.top.end(), [](const WorldEntry& e) { return e.me; });
            const std::size_t top = own_below ? kTopWithOwn : kRows;
            for (std::size_t i = 0; i < w.top.size() && i < top; ++i)
                out.push_back({std::to_string(w.top[i].rank) + ".", w.top[i].name + " \u2713",
                               std::to_string(w.top[i].score), w.top[i].me});
            if (own_below)
                for (const WorldEntry& e : w.around) {
                    if (out.size() >= static_cast<std::size_t>(kRows)) break;
                    out.push_back({std::to_string(e.rank) + ".", e.name + " \u2713", std::to_string(e.score), e.me});
                }
            return out;
        }
    }
    for (const LeaderboardEntry& e : services_->screen_rows()) {
        if (out.size() >= static_cast<std::size_t>(kRows)) break;
        // A tick: the score's replay re-ran to it (sufia --verify).
        out.push_back({std::to_string(e.rank) + ".", e.verified ? e.player + " \u2713" : e.player,
                       std::to_string(e.score), false});
    }
    return out;
}

// Two blocks of one heading and up to four results fill the ten rows exactly, so changing kRows
// changes the share of each day.
std::vector<LeaderboardOverlay::Row> LeaderboardOverlay::daily_rows() {
    std::vector<Row> out;
    const std::time_t now = clock_();
    // UTC days have no clock changes, so 86400 seconds back is always the day before.
    const std::string days[2] = {sim::utc_day(now), sim::utc_day(now - 86400)};
    for (int d = 0; d < 2; ++d) {
        out.push_back({"", (d == 0 ? "Today " : "Yesterday ") + days[d], "", false, true});
        std::vector<Row> rows;
        const WorldBoard* w = online_ ? &online_->scores().board("daily-" + days[d]) : nullptr;
        // Unlike the time page, a loaded board with no entries counts as the answer: the day shows
        // "no results yet", not the device's table.
        if (w && w->loaded) {
            for (const WorldEntry& e : w->top)
                rows.push_back({std::to_string(e.rank) + ".", e.name + " \u2713", std::to_string(e.score), e.me});
        } else {
            for (const LeaderboardEntry& e : services_->best_daily(days[d], kRows / 2 - 1))
                rows.push_back({std::to_string(e.rank) + ".", e.verified ? e.player + " \u2713" : e.player,
                                std::to_string(e.score), false});
        }
        if (rows.empty()) rows.push_back({"", "no results yet", "", false});
        rows.resize(std::min<std::size_t>(rows.size(), kRows / 2 - 1));
        for (Row& r : rows) out.push_back(std::move(r));
    }
    return out;
}

// Picks one line by priority: a message from the online side itself, then the newest result
// belonging to the page shown, then the player's name, else nothing.
std::string LeaderboardOverlay::status_line() {
    if (!online_) return "";
    OnlineScores& scores = online_->scores();
    if (std::string s = scores.status(); !s.empty()) return s;
    // How the player's newest result sent from this device stands.
    const std::vector<OutboxEntry> box = scores.outbox();
    // Used as a prefix, so "daily-" matches the board of any day, not just today's.
    const std::string board = daily_ ? "daily-" : "time";
    for (auto it = box.rbegin(); it != box.rend(); ++it) {
        if (it->board.rfind(board, 0) != 0) continue;
        const std::string mark = mark_of(it->status);
        std::string line = "Your last result " + std::to_string(it->score) + ": ";
        // A rank of 0 means there is none to show, and the line then says that the earlier best
        // stands.
        if (it->status == "verified")
            return line + mark +
                   (it->rank ? " verified, world rank " + std::to_string(it->rank) : " verified (your best stands)");
        if (it->status == "pending") return line + mark + " sent, being checked";
        if (it->status == "waiting") return line + mark + " waiting to be sent";
        if (it->status == "local") return line + "played offline, kept on this device";
        if (it->status == "other-rules") return line + mark + " not ranked (played under other rules)";
        // Every other status ends here with its note, cut to 40 bytes to keep the line short.
        return line + mark + " not ranked (" + it->note.substr(0, 40) + ")";
    }
    // Nothing sent yet: the name the boards will show.
    if (!scores.name().name.empty()) return "You play as " + scores.name().name;
    return "";
}

// Builds the frame's list, back to front, out of pointers to this object's members, so it holds
// good only until the next call rewrites them. It also does the work tied to opening and closing:
// clearing flags, fetching boards and asking for a name.
std::vector<UiEntry> LeaderboardOverlay::entries() {
    std::vector<UiEntry> out;
    LocalGameServices* s = services_;
    if (!s || !s->screen_open()) {
        button_.reset();
        was_open_ = asked_ = false;
        naming_.close();
        return out;
    }
    button_.shown(SDL_GetTicks());
    // was_open_ is false only on the first frame after opening, so the boards are requested once
    // per opening, not on every frame.
    if (!was_open_ && online_) {
        // Read afresh each time the screen opens: the boards of both pages.
        const std::time_t now = clock_();
        online_->scores().refresh_board("time");
        online_->scores().refresh_board("daily-" + sim::utc_day(now));
        online_->scores().refresh_board("daily-" + sim::utc_day(now - 86400));
    }
    was_open_ = true;
    auto image = [&out](const UiImage& i) { out.push_back({{}, &i, nullptr, {}}); };
    auto text = [&out](const UiText& t) { out.push_back({{}, nullptr, &t, {}}); };
    image(shade_);
    image(board_);
    image(trophy_);
    const bool world = online_ && online_->scores().board("time").loaded;
    set_fitted(title_, daily_ ? "Daily ranking" : world ? "World ranking" : "Time stage ranking", 52, kLeast);
    text(title_);
    const std::vector<Row> rows = daily_ ? daily_rows() : time_rows();
    empty_.text = "No scores yet.\nPlay the time stage: your bank at time-up lands here.";
    if (rows.empty()) text(empty_);
    for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(kRows); ++i) {
        // Each on one line in its own place: a long name or a huge score is set smaller, and a
        // name that still does not fit is cut (its tick kept).
        // A day's heading has no rank or score: it takes the whole row.
        const Rect row = stripes_[i].rect;
        // Set on every frame because the same slot may hold a heading on one page and a name on
        // the other. A heading gets 560 units of width, a name 290.
        names_[i].rect = rows[i].heading ? Rect{row.x + 10, row.y, row.w - 20, row.h} : Rect{165, row.y, 290, row.h};
        static const std::string kTick = " \u2713";
        std::string name = rows[i].name, tick;
        // The tick is taken off before fitting, so that shortening the name can't cut it away, and
        // is put back afterwards.
        if (name.size() >= kTick.size() && name.compare(name.size() - kTick.size(), kTick.size(), kTick) == 0) {
            tick = kTick;
            name.resize(name.size() - kTick.size());
        }
        set_fitted(ranks_[i], rows[i].rank, kRankSize, kLeast);
        set_fitted(scores_[i], rows[i].score, kScoreSize, kLeastScore);
        const float at = std::max(kNameSize, min_text_);
        // The tick's width is measured at the largest size, so the room kept for it is still
        // enough when the name is set smaller.
        const float name_room = names_[i].rect.w - line_width(tick, at);
        const FittedLine fitted = fit_line(name, name_room, at, std::max(at * kLeast, min_text_));
        names_[i].text = fitted.text + tick;
        names_[i].size = fitted.size;
        // The two days' headings in one size, the one the longer takes (with room for the
        // drawn font's rounding), so that neither stands out.
        if (rows[i].heading) names_[i].size = kHeadingShare * fit_line(kLongestHeading, name_room, kNameSize, 0).size;
        // The first match wins: the player's own row stays green even in first place, and gold for
        // the leader applies only to the time page, where row 0 is no heading.
        const Color c = rows[i].heading ? kGold : rows[i].me ? kMe : (!daily_ && i == 0) ? kGold : kRow;
        ranks_[i].color = names_[i].color = scores_[i].color = c;
        image(stripes_[i]);
        text(ranks_[i]);
        text(names_[i]);
        text(scores_[i]);
    }
    set_fitted(status_, status_line(), 21, kLeast);
    if (!status_.text.empty()) text(status_);
    image(close_);
    text(close_words_);
    switch_words_.text = daily_ ? "Time" : "Daily";
    image(switch_);
    text(switch_words_);
    if (name_button()) {
        image(name_);
        set_fitted(name_words_, "Name", 28, kLeast);
        text(name_words_);
        // The one asking, once the server has said the player's (default) name.
        if (!asked_ && online_->scores().should_ask_name()) {
            asked_ = true;
            naming_.open(online_->scores(), true);
        }
    }
    // The name card's entries go in last, after everything that belongs to the board.
    for (UiEntry& e : naming_.entries(window_)) out.push_back(e);
    return out;
}

}  // namespace sufia
