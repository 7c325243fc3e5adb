/*
 * Decodes UTF-8 into code points, applies the naming rule to them and encodes the kept letters
 * again. check_player_name is strict and refuses the whole text with a reason; typed_name is
 * lenient and drops just the letters that do not fit. Both draw on name_letter_allowed, so field
 * and check agree on the alphabet. check_player_name accepts the reserved default form too;
 * default_name_number recognises it from the folded key. No state is kept between calls.
 */
#include "runtime/services/PlayerName.h"

namespace sufia {

namespace {

// The code points of a UTF-8 text; nothing when it is not well-formed UTF-8 (overlong forms,
// surrogates and stray bytes included).
std::optional<std::u32string> decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int n = 0;
        char32_t c = 0;
        if (b < 0x80) {
            // Lead bytes C0 and C1 could start only overlong forms and F5 upward would pass
            // U+10FFFF, so both fall through to the refusal.
            c = b;
        } else if (b >= 0xC2 && b < 0xE0) {
            n = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b < 0xF0) {
            n = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b < 0xF5) {
            n = 3;
            c = b & 0x07;
        } else {
            return std::nullopt;
        }
        // i + n is the index of the last continuation byte, so a sequence cut off by the end of
        // the text is refused before the loop reads past it.
        if (n > 0 && i + static_cast<std::size_t>(n) >= s.size()) return std::nullopt;
        for (int k = 1; k <= n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
            c = (c << 6) | (t & 0x3F);
        }
        if ((n == 2 && c < 0x800) || (n == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c < 0xE000))
            return std::nullopt;
        out.push_back(c);
        i += static_cast<std::size_t>(n) + 1;
    }
    return out;
}

void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Names hold nothing beyond U+017F; a wider letter is never kept.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool is_letter(char32_t c) {
    // D7 and F7 are the multiplication and division signs, which sit among the Latin-1 letters.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7);
}

// The letter with its case folded (Latin-1 and Latin Extended-A pair their capitals and small
// letters by one or by 0x20; the dotted and dotless i and the long s fold to i and s).
char32_t fold(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x178) return 0xFF;
    // Must come before the parity tests: 0x130 is even and would otherwise fold to 0x131 instead
    // of i.
    if (c == 0x130 || c == 0x131) return 'i';
    if (c == 0x17F) return 's';
    if (c >= 0x100 && c <= 0x137) return c % 2 == 0 ? c + 1 : c;
    // 0x138 has no partner, so capitals are odd from here (0x139 folds to 0x13A); the unpaired
    // 0x149 turns the parity back.
    if (c >= 0x139 && c <= 0x148) return c % 2 == 1 ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c % 2 == 0 ? c + 1 : c;
    if (c >= 0x179 && c <= 0x17E) return c % 2 == 1 ? c + 1 : c;
    return c;
}

}  // namespace

bool name_letter_allowed(char32_t c) {
    return is_letter(c) || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_' || c == '.' || c == '\'';
}

std::variant<PlayerName, std::string> check_player_name(std::string_view typed) {
    // Counts raw bytes before trimming, which bounds the decoding work; padding spaces count here.
    if (typed.size() > 256) return std::string("too long: 16 letters at most");
    const auto letters = decode(typed);
    if (!letters) return std::string("that is not readable text");
    std::u32string kept;
    bool has_letter = false;
    for (char32_t c : *letters) {
        // A tab or a no-break space counts as a space; spaces are trimmed and folded.
        if (c == '\t' || c == 0xA0) c = ' ';
        if (!name_letter_allowed(c)) return std::string("letters, digits, spaces, - _ . ' only");
        if (c == ' ' && (kept.empty() || kept.back() == ' ')) continue;
        has_letter = has_letter || is_letter(c);
        kept.push_back(c);
    }
    while (!kept.empty() && kept.back() == ' ') kept.pop_back();
    // Lengths are code points after folding spaces, so "a   b" becomes "a b" and just passes with
    // 3.
    if (static_cast<int>(kept.size()) < kMinNameLetters) return std::string("too short: 3 letters at least");
    if (static_cast<int>(kept.size()) > kMaxNameLetters) return std::string("too long: 16 letters at most");
    if (!has_letter) return std::string("a name needs a letter");
    PlayerName out;
    for (char32_t c : kept) {
        encode(c, out.text);
        encode(fold(c), out.key);
    }
    return out;
}

std::string default_player_name(std::string_view player_id) { return "Player " + std::string(player_id); }

std::optional<std::string> default_name_number(std::string_view key) {
    constexpr std::string_view kWord = "player";
    if (key.substr(0, kWord.size()) != kWord) return std::nullopt;
    std::string_view rest = key.substr(kWord.size());
    // The space is optional, so a name cannot imitate a default one by leaving it out.
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty() || rest.size() > 19) return std::nullopt;
    for (char c : rest)
        if (c < '0' || c > '9') return std::nullopt;
    return std::string(rest);
}

std::string typed_name(std::string_view current, std::string_view typed) {
    std::string out(current);
    const auto had = decode(current), added = decode(typed);
    if (!had || !added) return out;
    std::size_t letters = had->size();
    for (char32_t c : *added) {
        if (c == '\t' || c == 0xA0) c = ' ';
        if (letters >= static_cast<std::size_t>(kMaxNameLetters) || !name_letter_allowed(c)) continue;
        // One trailing space stays, so a next word can follow; check_player_name trims it later.
        // Comparing the last byte is enough, as UTF-8 continuation bytes never equal a space.
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        encode(c, out);
        ++letters;
    }
    return out;
}

std::string without_last_letter(std::string_view text) {
    // Steps back over continuation bytes to the lead byte, which the substr then drops: "Zoé" is 4
    // bytes, end stops at 3 and 2 bytes remain. Empty text stays empty.
    std::size_t end = text.size();
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end > 0 ? end - 1 : 0));
}

std::string shown_player_name(std::string_view name, std::string_view player_id) {
    auto checked = check_player_name(name);
    if (auto* n = std::get_if<PlayerName>(&checked)) return n->text;
    // The number as the server gave it, digits only and cut short.
    std::string digits;
    for (char c : player_id.substr(0, 20))
        if (c >= '0' && c <= '9') digits.push_back(c);
    return digits.empty() ? "Player" : default_player_name(digits);
}

}  // namespace sufia
