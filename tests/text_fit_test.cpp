// The ranking panel keeps every row on one line in its own place, however long the name or
// large the score a save holds: measured with the window's own font, every name and score
// fits its place, a cut name is cut between letters and shows its ellipsis, and short ones
// stay as they are.

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "app/LeaderboardOverlay.h"
#include "app/TextFit.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {
namespace {

// The width of the text in canvas units as the font draws it (at ten pixels a unit).
float drawn_width(const UiText& t) {
    // Opening the font at ten times the size and dividing the width by ten keeps the rounding to
    // whole pixels down to a tenth of a unit: size 30 opens at 300, and 5234 pixels become 523.4
    // units.
    TTF_Font* font = TTF_OpenFont(SUFIA_UI_FONT, static_cast<int>(t.size * 10));
    int w = -1, h = 0;
    if (font) TTF_SizeUTF8(font, t.text.c_str(), &w, &h);
    TTF_CloseFont(font);
    return static_cast<float>(w) / 10.f;
}

// Walks the UTF-8 bytes letter by letter, which shows whether a cut fell inside one. The ellipsis
// E2 80 A6 passes as one letter of three bytes; cut to E2 80 it fails, because three bytes are due
// and two are left. An empty string passes.
bool whole_letters(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The first byte tells the length, tested from the highest range down. A byte from 0x80 to
        // 0xBF can only continue a letter, so as a first byte it gives 0 and fails.
        const std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

TEST(RankingPanel, EveryNameAndScoreFitsItsPlaceOnOneLine) {
    // SDL_ttf must be running before drawn_width opens a font.
    ASSERT_EQ(TTF_Init(), 0);
    SqliteStore store = SqliteStore::in_memory();
    struct Row {
        std::string player;
        std::int64_t score;
    };
    // The rows cover a name that fits, one far too wide, a long one with spaces, and names of
    // three-byte and four-byte letters, where a cut at an arbitrary byte would split a letter. The
    // scores reach both ends of 64 bits; the lowest is written as a subtraction because its digits
    // alone do not fit a signed literal.
    const std::vector<Row> rows = {
        {"ayumi", 1200},
        {std::string(200, 'W'), 2147483647},
        {"Maximilian-Alexander von Wolkenstein-Trostburg zu Hohenfels", 9223372036854775807},
        {"\u5c71\u7530\u592a\u90ce\u3068\u9234\u6728\u82b1\u5b50\u3068\u4f50\u85e4\u4e00\u90ce\u3068\u9ad8\u6a4b",
         -9223372036854775807 - 1},
        {"\U0001F3B2\U0001F3B2\U0001F3B2\U0001F3B2\U0001F3B2\U0001F3B2\U0001F3B2\U0001F3B2\U0001F3B2\U0001F3B2"
         "\U0001F3B2\U0001F3B2\U0001F3B2",
         7},
    };
    std::vector<std::unique_ptr<LocalGameServices>> players;
    for (const Row& r : rows) {
        // One service for each player, all on the same database, so that the first player's board
        // lists everybody.
        players.push_back(std::make_unique<LocalGameServices>(store.database(), r.player, "sufia.time"));
        LocalGameServices& p = *players.back();
        p.initialise({});
        p.activate();
        p.sign_in({});
        p.report_score(r.score, "sufia.time", {});
    }
    // The engine is declared after `players` and so goes first, which keeps the raw service
    // pointer it holds valid for its whole life.
    Engine engine;
    engine.set_game_services(players.front().get());
    players.front()->show_leaderboard();
    LeaderboardOverlay overlay(engine);
    overlay.set_services(players.front().get());
    overlay.entries();
    ASSERT_EQ(players.front()->screen_rows().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const UiText& name = overlay.names()[i];
        const UiText& score = overlay.scores()[i];
        // The expected values come from the screen's own rows at the same index, as the board's
        // order need not be the order of `rows`.
        const LeaderboardEntry& shown = players.front()->screen_rows()[i];
        SCOPED_TRACE(shown.player);
        EXPECT_LE(drawn_width(name), name.rect.w) << name.text << " at " << name.size;
        EXPECT_LE(drawn_width(score), score.rect.w) << score.text << " at " << score.size;
        // A score may be set smaller but not shortened; the longest here, the lowest 64-bit value,
        // has 20 characters.
        EXPECT_EQ(score.text, std::to_string(shown.score)) << "a score always shows whole";
        EXPECT_TRUE(whole_letters(name.text)) << name.text;
        if (shown.player == "ayumi") {
            EXPECT_EQ(name.text, "ayumi");
            EXPECT_EQ(name.size, LeaderboardOverlay::kNameSize);
        } else if (name.text != shown.player) {
            const std::string ellipsis = "\u2026";
            // The text must be longer than the ellipsis's three bytes: some of the name has to
            // remain, and the subtraction below would otherwise wrap round. "WWW" with an ellipsis
            // is six bytes, of which three are kept.
            ASSERT_GT(name.text.size(), ellipsis.size());
            const std::string kept = name.text.substr(0, name.text.size() - ellipsis.size());
            EXPECT_EQ(name.text.substr(kept.size()), ellipsis);
            EXPECT_EQ(shown.player.rfind(kept, 0), 0u) << "the name's own beginning";
        }
    }
    TTF_Quit();
}

TEST(RankingPanel, ALineIsSetSmallerBeforeItIsCut) {
    // Ten digits at size 30 are too wide for 175 units, so the size drops while the text stays
    // whole; "ok" has room in 100 units and keeps exactly the size asked for.
    const FittedLine smaller = fit_line("1234567890", 175, 30, 12);
    EXPECT_EQ(smaller.text, "1234567890");
    EXPECT_LT(smaller.size, 30.f);
    EXPECT_LE(line_width(smaller.text, smaller.size), 175.f);
    const FittedLine kept = fit_line("ok", 100, 30, 18);
    EXPECT_EQ(kept.text, "ok");
    EXPECT_EQ(kept.size, 30.f);
}

}  // namespace
}  // namespace sufia
