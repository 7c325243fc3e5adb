// The name rule the server decides by and the game checks with: what a name keeps, what its
// unique key folds, what it refuses, and what a board shows for a name that breaks the rule.

#include <gtest/gtest.h>

#include "runtime/services/PlayerName.h"

namespace sufia {
namespace {

TEST(PlayerName, KeepsTrimsAndFoldsCaseForItsKey) {
    struct Case {
        const char* typed;
        const char* text;
        const char* key;
    };
    const Case kept[] = {
        {"  Ana   Lima  ", "Ana Lima", "ana lima"},
        {"Ana\tLima", "Ana Lima", "ana lima"},
        {"Ana\xC2\xA0Lima", "Ana Lima", "ana lima"},  // a no-break space
        {"O'Neil_9.-", "O'Neil_9.-", "o'neil_9.-"},
        {"\xC3\x89MILE", "\xC3\x89MILE", "\xC3\xA9mile"},     // É
        {"\xC5\x81UKASZ", "\xC5\x81UKASZ", "\xC5\x82ukasz"},  // Ł, an odd capital
        {"\xC5\xB8ves", "\xC5\xB8ves", "\xC3\xBFves"},        // Ÿ folds outside its block
        {"\xC4\xB0lse", "\xC4\xB0lse", "ilse"},               // dotted İ
        {"\xC5\xBD\xC3\xA1\xC4\x8D", "\xC5\xBD\xC3\xA1\xC4\x8D", "\xC5\xBE\xC3\xA1\xC4\x8D"},  // Žáč
        {"Abc", "Abc", "abc"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
         "\xA9\xC3\xA9\xC3\xA9",
         nullptr, nullptr},  // sixteen letters of two bytes each: counted as letters
    };
    for (const Case& c : kept) {
        const auto got = check_player_name(c.typed);
        ASSERT_TRUE(std::holds_alternative<PlayerName>(got)) << c.typed << ": " << std::get<std::string>(got);
        if (!c.text) continue;
        EXPECT_EQ(std::get<PlayerName>(got).text, c.text) << c.typed;
        EXPECT_EQ(std::get<PlayerName>(got).key, c.key) << c.typed;
    }
}

TEST(PlayerName, RefusesWhatCouldBeMarkupOrCannotBeDrawn) {
    const std::string refused[] = {
        "<script>",
        "Ana\"B",
        "Ana&amp;",
        "a\\b c",
        "Ana\nLima",
        "Ana\x01Lima",
        "Ana \xF0\x9F\x98\x80",  // an emoji
        "\xD0\x90nna",           // a Cyrillic A: other scripts are not drawn by every font the game uses
        "Ana\xC0\xAF",           // an overlong slash
        "Ana\xED\xA0\x80",       // a surrogate
        "Ana\xC3",               // cut inside a letter
        "Ab",
        "   ",
        "",
        "1234",
        "-_.'",
        std::string(17, 'a'),
        std::string(300, 'a'),
        "A\xC3\x97"
        "B",  // ×
    };
    for (const std::string& r : refused) EXPECT_TRUE(std::holds_alternative<std::string>(check_player_name(r))) << r;
}

TEST(PlayerName, DefaultNamesAndWhatABoardShows) {
    EXPECT_EQ(default_player_name("4711"), "Player 4711");
    EXPECT_EQ(default_name_number("player 4711"), "4711");
    EXPECT_EQ(default_name_number("player4711"), "4711");
    EXPECT_FALSE(default_name_number("player 47a"));
    EXPECT_FALSE(default_name_number("player"));
    EXPECT_FALSE(default_name_number("players 1"));
    EXPECT_EQ(shown_player_name("Ana", "3"), "Ana");
    EXPECT_EQ(shown_player_name("<b>x</b>", "3"), "Player 3");
    EXPECT_EQ(shown_player_name("", "3\"<"), "Player 3");
    EXPECT_EQ(shown_player_name("", "<>"), "Player");
}

}  // namespace
}  // namespace sufia
