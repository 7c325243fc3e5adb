#pragma once
// The card on which a player picks the name the online boards show: asked for once (the first
// time the ranking opens online, offering the default "Player 4711"), and opened again by the
// ranking's Name button. The typed name is checked by the server's own rule as it is typed
// (letters that cannot be part of a name are not taken, nor any past the sixteenth); Save
// sends it, and a refusal (taken, not a name, no answer) shows on the card in the server's own
// words until the player tries another or leaves. Keep (on the first asking) keeps the default;
// Cancel (later) keeps the current name.
//
// Typing: the window's text and key events (Backspace, Enter = Save, Escape = Keep or Cancel,
// Ctrl+V pastes); in the page, a browser text box over the field (TextBox), so a phone's
// keyboard shows. While open the card takes every pointer event and key.

#include <SDL.h>

#include <string>
#include <vector>

#include "app/TextBox.h"
#include "engine/Engine.h"
#include "runtime/render/Layout.h"
#include "runtime/render/UiList.h"

namespace sufia {

class OnlineScores;

class NameOverlay {
public:
    explicit NameOverlay(Engine& engine);
    void set_text_box(TextBox* box) { box_ = box; }
    // The smallest text the window draws, in canvas units (texts are fitted no smaller).
    void set_min_text(float units) { min_text_ = units; }

    // Opens the card on the player's current name; first: the game's one asking.
    void open(OnlineScores& scores, bool first);
    bool is_open() const { return scores_ != nullptr; }
    void close();

    // Returns whether the event belonged to the card (every one while it is open).
    bool handle(const SDL_Event& e, Size window);
    // Once a frame while open: the answer of a Save, the page's text box.
    std::vector<UiEntry> entries(Size window);

    const std::string& typed() const { return typed_; }
    const std::string& message() const { return message_.text; }
    // Types text as the player would (filtered by the name rule); Save and Keep/Cancel.
    void type(const std::string& text);
    void backspace();
    void save();
    void dismiss();

    static constexpr Rect kField{90, 650, 540, 100};
    static constexpr Rect kDismiss{90, 430, 250, 110}, kSave{380, 430, 250, 110};
    static constexpr float kTitleSize = 40, kHintSize = 24, kFieldSize = 40, kMessageSize = 24, kButtonSize = 34;
    const std::vector<const UiText*> texts() const {
        return {&title_, &hint_, &field_words_, &message_, &dismiss_words_, &save_words_};
    }

private:
    void fit(UiText& t, const std::string& text, float size);
    void set_message(const std::string& text, bool refusal);

    OnlineScores* scores_ = nullptr;
    TextBox* box_ = nullptr;
    bool first_ = false, pressed_dismiss_ = false, pressed_save_ = false, waiting_ = false, box_shown_ = false;
    PixelRect box_at_{};
    int changes_at_save_ = 0;
    std::uint32_t opened_ms_ = 0;
    float min_text_ = 0;
    std::string typed_, box_text_;
    UiImage shade_, card_, field_, dismiss_, save_;
    UiText title_, hint_, field_words_, message_, dismiss_words_, save_words_;
};

}  // namespace sufia
