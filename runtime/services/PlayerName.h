#pragma once
// The rule of a player's display name on the online boards, one rule for the server (which
// decides) and the game (which checks what is typed before sending, and reads the boards).
//
// A name is 3 to 16 letters long after its spaces are trimmed and runs of them folded into
// one, holds at least one letter, and is drawn from: the Latin letters with their accented
// forms (Latin-1 and Latin Extended-A, all drawn by the window's font), the digits 0-9, the
// space and - _ . ' (no markup, quote or control character ever). Its key (the name with
// the case of every letter folded) is what must be unique on a server: "ANNA" is taken once
// "anna" is. "Player <digits>" is the form of the default names, reserved for them: player
// 4711 is "Player 4711" until it picks a name, and no one else may pick that.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sufia {

struct PlayerName {
    std::string text;  // as shown (UTF-8)
    std::string key;   // the case-folded form, unique per server
};

inline constexpr int kMinNameLetters = 3, kMaxNameLetters = 16;

// The name as it would be kept, or in a few words why it cannot be one.
std::variant<PlayerName, std::string> check_player_name(std::string_view typed);

// The default name of a player who has not picked one: "Player 4711".
std::string default_player_name(std::string_view player_id);

// The player number a key of the default form names ("player 4711" or "player4711" -> 4711);
// nothing for any other key.
std::optional<std::string> default_name_number(std::string_view key);

// A name as read from a board: kept when it is a name by the rule above, else the default
// of its player (a server of another build, or a broken answer, never shows as raw text).
std::string shown_player_name(std::string_view name, std::string_view player_id);

// Whether a typed letter (a code point) may be part of a name.
bool name_letter_allowed(char32_t c);

// `current` with what was typed after it, as a name field takes it: letters that cannot be
// part of a name are left out, as are a leading or a second space in a row and anything past
// the 16th letter; text that is not UTF-8 is left out whole.
std::string typed_name(std::string_view current, std::string_view typed);
// The text without its last letter (a whole UTF-8 sequence).
std::string without_last_letter(std::string_view text);

}  // namespace sufia
