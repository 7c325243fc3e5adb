/*
 * Runs the card for choosing a name, which is open exactly while scores_ is set. Input reaches
 * typed_ through handle() or, when a text box is set, through entries(), which copies the box's
 * contents each frame. save() hands typed_ to OnlineScores and starts a wait. entries() must go on
 * being called after that, since it alone looks for the answer and then closes the card or shows
 * the refusal.
 */
#include "app/NameOverlay.h"

#include <algorithm>

#include "app/TextFit.h"
#include "runtime/input/UiPointer.h"
#include "runtime/services/OnlineScores.h"
#include "runtime/services/PlayerName.h"

namespace sufia {

namespace {
constexpr Color kGold{1, 0.86f, 0.35f, 1};
constexpr Color kInk{0.08f, 0.05f, 0.2f, 1};
constexpr Color kPale{0.85f, 0.87f, 1, 1};
constexpr Color kRefusal{1, 0.6f, 0.55f, 1};
constexpr const char* kRule = "3-16 letters, digits, spaces, - _ . '";

void words(UiText& t, Rect rect, float size, Color colour, TextAlign align = TextAlign::Center, float outline = 0) {
    t.rect = rect;
    t.size = size;
    t.color = colour;
    t.align = align;
    t.outline = outline;
    t.outline_color = kInk;
}
}  // namespace

NameOverlay::NameOverlay(Engine& engine) {
    shade_.rect = {0, 0, 720, 1280};
    shade_.tint = {0.02f, 0.02f, 0.08f, 0.75f};
    card_.texture = engine.texture("dialog");
    card_.rect = {40, 390, 640, 540};
    field_.rect = kField;
    field_.tint = {1, 1, 1, 0.14f};
    dismiss_.texture = engine.texture("button_grey");
    dismiss_.rect = kDismiss;
    save_.texture = engine.texture("button_green");
    save_.rect = kSave;
    // fit() measures against these widths, so the boxes are set before any text is.
    words(title_, {60, 830, 600, 64}, kTitleSize, kGold, TextAlign::Center, 3);
    words(hint_, {60, 776, 600, 44}, kHintSize, kPale);
    words(field_words_, {kField.x + 20, kField.y, kField.w - 40, kField.h}, kFieldSize, {1, 1, 1, 1}, TextAlign::Left);
    words(message_, {60, 570, 600, 60}, kMessageSize, kPale);
    words(dismiss_words_, kDismiss, kButtonSize, {1, 1, 1, 1}, TextAlign::Center, 2);
    words(save_words_, kSave, kButtonSize, {1, 1, 1, 1}, TextAlign::Center, 2);
}

void NameOverlay::fit(UiText& t, const std::string& text, float size) {
    // Never under the window's smallest text: what is drawn larger than it was fitted at
    // would run out of its box.
    const float at = std::max(size, min_text_);
    // Text may shrink to 70% before it is cut: a 40-unit title goes down to 28. With min_text_ at
    // 30 it stops at 30, and a 24-unit hint is raised to 30 and cannot shrink at all.
    const FittedLine line = fit_line(text, t.rect.w, at, std::max(at * 0.7f, min_text_));
    t.text = line.text;
    t.size = line.size;
}

void NameOverlay::set_message(const std::string& text, bool refusal) {
    fit(message_, text, kMessageSize);
    message_.color = refusal ? kRefusal : kPale;
}

void NameOverlay::open(OnlineScores& scores, bool first) {
    scores_ = &scores;
    first_ = first;
    waiting_ = pressed_dismiss_ = pressed_save_ = false;
    typed_ = scores.name().name;
    // Makes the next entries() show the box with typed_ instead of reading what it held from an
    // earlier opening.
    box_shown_ = false;
    // The clock of SDL's event timestamps. handle() reads the difference as signed, so a press
    // stamped 20 ms before the opening gives -20, not a number above four billion.
    opened_ms_ = SDL_GetTicks();
    set_message(kRule, false);
    if (!box_) SDL_StartTextInput();
}

void NameOverlay::close() {
    if (!scores_) return;
    scores_ = nullptr;
    if (box_) box_->hide();
}

void NameOverlay::type(const std::string& text) {
    if (!scores_ || waiting_) return;
    typed_ = typed_name(typed_, text);
}

void NameOverlay::backspace() {
    if (scores_ && !waiting_) typed_ = without_last_letter(typed_);
}

void NameOverlay::save() {
    if (!scores_ || waiting_) return;
    // Read before set_name(), so a change counted during that call is still seen as new.
    changes_at_save_ = scores_->name().changes;
    if (const std::string why = scores_->set_name(typed_); !why.empty()) {
        set_message(why, true);
        return;
    }
    // Blocks a second save, and typing in the card's own field, until entries() sees that sending
    // has ended.
    waiting_ = true;
    set_message("Saving\u2026", false);
}

// Works during a wait too: the card closes and the answer is no longer watched here. name_asked()
// must come before close(), which clears scores_.
void NameOverlay::dismiss() {
    if (!scores_) return;
    // Kept as it is: the one asking is over either way.
    if (first_) scores_->name_asked();
    close();
}

bool NameOverlay::handle(const SDL_Event& e, Size window) {
    if (!scores_) return false;
    // SDL counts y down from the top, to_canvas() up from the bottom, and the half aims at the
    // pixel's centre: in a window 1000 high, y = 0 becomes 999.5.
    auto canvas = [window](int x, int y) {
        return to_canvas(window, {static_cast<float>(x) + 0.5f, static_cast<float>(window.h - 1 - y) + 0.5f});
    };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        // The second tap of the double tap that opened the card does not act on it.
        const bool settled = static_cast<std::int32_t>(e.button.timestamp - opened_ms_) >=
                             static_cast<std::int32_t>(UiPointer::kSettleMs);
        const Vec2 p = canvas(e.button.x, e.button.y);
        pressed_dismiss_ = settled && kDismiss.contains(p);
        pressed_save_ = settled && kSave.contains(p);
        if (box_ && kField.contains(p)) box_shown_ = false;  // shown and focused again
        return true;
    }
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        const Vec2 p = canvas(e.button.x, e.button.y);
        // Press and release must fall on the same button; sliding from Save to Cancel does
        // nothing.
        const bool dismiss_it = pressed_dismiss_ && kDismiss.contains(p), save_it = pressed_save_ && kSave.contains(p);
        pressed_dismiss_ = pressed_save_ = false;
        if (dismiss_it) dismiss();
        if (save_it) save();
        return true;
    }
    case SDL_TEXTINPUT:
        if (!box_) type(e.text.text);
        return true;
    case SDL_KEYDOWN: {
        const SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
            if (!e.key.repeat) dismiss();
        } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
            // Without the repeat check, a held Enter would send a refused name again and again.
            if (!e.key.repeat) save();
        } else if (k == SDLK_BACKSPACE && !box_) {
            backspace();
        } else if (k == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && !box_) {
            if (char* clip = SDL_GetClipboardText()) {
                type(clip);
                SDL_free(clip);
            }
        }
        return true;
    }
    default: return e.type == SDL_MOUSEMOTION || e.type == SDL_KEYUP || e.type == SDL_MOUSEWHEEL;
    }
}

std::vector<UiEntry> NameOverlay::entries(Size window) {
    std::vector<UiEntry> out;
    if (!scores_) return out;
    const NameState& state = scores_->name();
    // The change count tells success from failure: with 3 at the save, 4 now closes the card,
    // while 3 keeps it open with the reason.
    if (waiting_ && !state.sending) {
        waiting_ = false;
        if (state.changes > changes_at_save_) {
            close();
            return out;
        }
        set_message(state.refusal.empty() ? "not saved: try again" : state.refusal, true);
    }
    if (box_) {
        // The browser's box holds what is typed; what the rule leaves out is taken out of it.
        const PixelRect r = canvas_part(window, kField);
        bool show = !box_shown_ || r != box_at_;
        if (box_shown_) {
            // Only an edit since the last look is filtered. If typed_name() turns "Ann#" into
            // "Ann", the two differ and the box is shown again with "Ann"; an accepted edit leaves
            // the box alone.
            if (const std::string now = box_->text(); now != box_text_) {
                typed_ = typed_name("", now);
                show = show || typed_ != now;
                box_text_ = typed_;
            }
        }
        if (show) {
            // The box is placed from the top, r from the bottom: with a window 1000 high, r.y 200
            // and r.h 80, its top is at 720.
            box_->show(typed_, static_cast<float>(r.x), static_cast<float>(window.h - r.y - r.h),
                       static_cast<float>(r.w), static_cast<float>(r.h), 0.45f * static_cast<float>(r.h));
            box_shown_ = true;
            box_at_ = r;
            box_text_ = typed_;
        }
        // Taken after the text was read above, so Enter saves the latest typing.
        if (box_->take_enter()) save();
        if (box_->take_escape()) dismiss();
        // dismiss() may just have closed the card.
        if (!scores_) return out;
    }
    // Entries point at this object's members, so they must be used while it lives and before the
    // next call changes them.
    auto image = [&out](const UiImage& i) { out.push_back({{}, &i, nullptr, {}}); };
    auto text = [&out](const UiText& t) { out.push_back({{}, nullptr, &t, {}}); };
    image(shade_);
    image(card_);
    fit(title_, first_ ? "Your name on the boards" : "Change your name", kTitleSize);
    text(title_);
    fit(hint_, "Everyone sees it beside your scores.", kHintSize);
    text(hint_);
    image(field_);
    if (!box_) {
        const bool caret = !waiting_ && (SDL_GetTicks() / 500) % 2 == 0;
        fit(field_words_, typed_ + (caret ? "|" : ""), kFieldSize);
        text(field_words_);
    }
    text(message_);
    image(dismiss_);
    fit(dismiss_words_, first_ ? "Keep" : "Cancel", kButtonSize);
    text(dismiss_words_);
    image(save_);
    fit(save_words_, waiting_ ? "\u2026" : "Save", kButtonSize);
    text(save_words_);
    return out;
}

}  // namespace sufia
