// Players' names: any bytes are either a name that keeps the rule (well-formed UTF-8 of 3 to 16
// letters from the allowed set, trimmed, no double space, nothing that could be markup) and
// that checks again to itself, or one printable reason; what a name field takes as typed and
// what a board shows are always names.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz/Expect.h"
#include "runtime/services/PlayerName.h"

using namespace sufia;

namespace {

bool keeps_the_rule(const std::string& text) {
    auto again = check_player_name(text);
    auto* name = std::get_if<PlayerName>(&again);
    if (!name || name->text != text) return false;
    for (char c : text)
        if (c == '<' || c == '>' || c == '&' || c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return text.front() != ' ' && text.back() != ' ' && text.find("  ") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto checked = check_player_name(text);
    if (auto* why = std::get_if<std::string>(&checked)) {
        fuzz::expect(fuzz::one_printable_line(*why) && !why->empty(), "a refusal is one printable line");
    } else {
        const PlayerName& n = std::get<PlayerName>(checked);
        fuzz::expect(keeps_the_rule(n.text), "a kept name keeps the rule and checks to itself");
        auto folded = check_player_name(n.key);
        fuzz::expect(std::holds_alternative<PlayerName>(folded) && std::get<PlayerName>(folded).key == n.key,
                     "a key is a name whose key is itself");
    }
    const std::string typed = typed_name("", text);
    std::size_t letters = 0;
    for (char c : typed) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    fuzz::expect(letters <= 16, "a field holds 16 letters at most");
    const bool has_letter = typed.find_first_not_of("0123456789 -_.'") != std::string::npos;
    if (letters >= 3 && typed.back() != ' ' && has_letter)
        fuzz::expect(keeps_the_rule(typed), "what a field takes is a name once it is long enough");
    // A default name of a player number past nine digits is longer than a picked one may be.
    const std::string shown = shown_player_name(text, text);
    const bool a_default = shown == "Player" || (shown.rfind("Player ", 0) == 0 && shown.size() > 7 &&
                                                 shown.find_first_not_of("0123456789", 7) == std::string::npos);
    fuzz::expect(keeps_the_rule(shown) || a_default, "a board shows a name");
    fuzz::expect(without_last_letter(typed).size() < typed.size() || typed.empty(), "a backspace takes a letter");
    return 0;
}
