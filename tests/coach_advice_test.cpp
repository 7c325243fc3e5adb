// The hint line's advisor on drawn situations: the colour it names holds still while the
// counts wobble and moves only when another colour is plainly closer or the colour has left
// play, a count never rises without the words saying why, each stored item is named when it
// helps, and every text fits the hint line. The fever's ledger: what a fever banked against
// the same time before it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/TextFit.h"
#include "scenes/Advice.h"
#include "scenes/FeverHaul.h"

namespace sufia {
namespace {

Situation board(const std::vector<std::string>& rows, std::vector<int> pool = {1, 2, 3, 4, 5}) {
    Situation s;
    for (int i = 0; i < 25; ++i)
        s.cells[static_cast<std::size_t>(i + 1)] = rows[static_cast<std::size_t>(i / 5)][static_cast<std::size_t>(i % 5)] -
                                                   '0';
    s.colours = static_cast<int>(pool.size());
    for (std::size_t i = 0; i < pool.size(); ++i) s.pool[i + 1] = pool[i];
    return s;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Sets the board to hold `n` spheres of `colour`, taking the cells from colour 1 (red).
void set_count(Situation& s, int colour, int n) {
    for (int c = 1; c <= board_rules::kCells; ++c)
        if (s.cells[static_cast<std::size_t>(c)] == colour) s.cells[static_cast<std::size_t>(c)] = 1;
    for (int c = 25; c >= 1 && n > 0; --c)
        if (s.cells[static_cast<std::size_t>(c)] == 1) s.cells[static_cast<std::size_t>(c)] = colour, --n;
}

// Five colours; blue (2) has 3 spheres, the others more.
Situation blue_few() {
    Situation s = board({"11111", "11111", "11111", "11111", "11111"});
    set_count(s, 3, 6);
    set_count(s, 4, 5);
    set_count(s, 5, 5);
    set_count(s, 2, 3);
    return s;
}

TEST(CoachAdvice, TheNamedColourHoldsUntilAnotherIsPlainlyCloserOrItLeavesPlay) {
    Advisor a;
    Situation s = blue_few();
    const Advice first = a.next(s);
    EXPECT_EQ(first.target, 2);
    EXPECT_TRUE(has(first.text, "last 3 blue")) << first.text;
    EXPECT_TRUE(first.gather) << "three can be swapped into one row";
    // The refill brings blue up to 5 and purple down to 3, the rarest now: blue stays named,
    // and the line says where the new ones came from, for a few seconds.
    s.seconds = 10;
    set_count(s, 2, 5);
    set_count(s, 5, 3);
    const Advice wobble = a.next(s);
    EXPECT_EQ(wobble.target, 2);
    EXPECT_TRUE(has(wobble.text, "5 blue")) << wobble.text;
    EXPECT_TRUE(has(wobble.text, "refill brought more")) << wobble.text;
    s.seconds = 10 + Advisor::kExplainSeconds;
    EXPECT_FALSE(has(a.next(s).text, "refill")) << "said for a while, then the count stands on its own";
    // A rise while a chain runs is not yet the count the line goes by.
    s.busy = true;
    set_count(s, 3, 4);
    set_count(s, 5, 4);
    set_count(s, 2, 6);  // red 6, yellow 5: blue is still within the margin
    const Advice busy = a.next(s);
    EXPECT_TRUE(has(busy.text, "refill brought more")) << busy.target << " " << busy.text;
    s.busy = false;
    // Down to 2: two make no line, and the line says what to do instead.
    set_count(s, 2, 2);
    const Advice few = a.next(s);
    EXPECT_TRUE(has(few.text, "Only 2 blue")) << few.text;
    EXPECT_FALSE(few.gather);
    // Blue back at 6 and purple at 2, more than the margin fewer: purple is named now.
    set_count(s, 2, 6);
    set_count(s, 5, 2);
    const Advice moved = a.next(s);
    EXPECT_EQ(moved.target, 5);
    EXPECT_TRUE(has(moved.text, "Only 2 purple")) << moved.text;
    // Purple gone from the board and the pool: the colour now rarest is named.
    set_count(s, 5, 0);
    s.colours = 4;
    EXPECT_EQ(a.next(s).target, 3) << "green, 4 against yellow's 5";
    // Zombie mode names the zombies and counts them down the same way.
    s.zombie_mode = true;
    s.pool[5] = 6, s.colours = 5;
    set_count(s, 6, 3);
    EXPECT_TRUE(has(a.next(s).text, "Zombies: 3 left"));
    s.seconds = 20;
    set_count(s, 6, 8);
    const Advice more = a.next(s);
    EXPECT_EQ(more.target, 6);
    EXPECT_TRUE(has(more.text, "refill")) << more.text;
}

TEST(CoachAdvice, EachModeAndItemIsNamedWhenItHelps) {
    struct Case {
        const char* name;
        void (*set)(Situation&);
        Advice::Kind kind;
        int item;
        const char* words;
    };
    const Case cases[] = {
        {"five colours", [](Situation&) {}, Advice::Kind::RareColour, 0, "leaves play"},
        {"three colours say how the chance comes", [](Situation& s) { s.colours = 3; }, Advice::Kind::ThreeColours, 0,
         "reach prize over edge: CHANCE"},
        {"a fever item at three colours",
         [](Situation& s) {
             s.colours = 3;
             s.items[3] = 1;
         },
         Advice::Kind::Item, 3, "fever item"},
        {"no fever item in the time stage",
         [](Situation& s) {
             s.colours = 3;
             s.items[3] = 1;
             s.time_stage = true;
         },
         Advice::Kind::ThreeColours, 0, "CHANCE"},
        {"a chance at three colours",
         [](Situation& s) {
             s.colours = 3;
             s.reach = true;
         },
         Advice::Kind::ChanceColour, 0, "starts FEVER"},
        {"a zombie piece on the field and the item",
         [](Situation& s) {
             s.items[1] = 2;
             s.zombies_on_field = true;
         },
         Advice::Kind::Item, 1, "zombie item"},
        {"the item is not named while its removal plays",
         [](Situation& s) {
             s.items[1] = 2;
             s.zombies_on_field = true;
             s.zombie_removal_playing = true;
         },
         Advice::Kind::RareColour, 0, "blue"},
        {"zombie mode with the item",
         [](Situation& s) {
             s.zombie_mode = true;
             set_count(s, 6, 1);
             s.items[1] = 1;
             s.zombies_on_field = true;
         },
         Advice::Kind::Zombie, 1, "Zombies: 1 left"},
        {"the pocket item in a fever",
         [](Situation& s) {
             s.fever = true;
             s.items[2] = 1;
         },
         Advice::Kind::Item, 2, "pocket item"},
        {"a fever with the pockets open is quiet",
         [](Situation& s) {
             s.fever = true;
             s.items[2] = 1;
             s.side_pocket_seconds = 12;
         },
         Advice::Kind::Fever, 0, "FEVER"},
    };
    for (const Case& c : cases) {
        Situation s = blue_few();
        c.set(s);
        Advisor a;
        const Advice got = a.next(s);
        EXPECT_EQ(got.kind, c.kind) << c.name << ": " << got.text;
        EXPECT_EQ(got.item, c.item) << c.name;
        EXPECT_TRUE(has(got.text, c.words)) << c.name << ": " << got.text;
    }
}

// The hint line is 400 units wide at size 20 on the 720-unit canvas and holds three lines;
// the words keep a tenth of the width spare for the page's larger text on a narrow phone.
TEST(CoachAdvice, EveryTextFitsTheHintLine) {
    std::vector<std::string> texts;
    const std::vector<int> pool = {1, 2, 3, 4, 5};
    for (int colours : {5, 3})
        for (bool reach : {false, true})
            for (bool zombie : {false, true})
                for (int count : {0, 1, 25})
                    for (int items : {0, 1}) {
                        // Purple, the widest name, with `count` spheres, then a count that rises.
                        Situation s = board({"11111", "11111", "11111", "11111", "11111"}, pool);
                        s.colours = colours;
                        s.pool[static_cast<std::size_t>(colours)] = 5;
                        for (int c = 1; c <= count; ++c) s.cells[static_cast<std::size_t>(c)] = zombie ? 6 : 5;
                        s.reach = reach;
                        s.zombie_mode = zombie;
                        s.items = {0, items, items, items};
                        s.zombies_on_field = items > 0;
                        Advisor a;
                        texts.push_back(a.next(s).text);
                        s.cells[25] = zombie ? 6 : 5;
                        texts.push_back(a.next(s).text);
                        s.fever = true;
                        texts.push_back(a.next(s).text);
                    }
    FeverHaul h{.start_s = 100, .seconds = 148, .earned = 12345, .before = 60, .before_seconds = 148};
    texts.push_back(haul_words(h));
    h.before = 99999;
    texts.push_back(haul_words(h));
    for (const std::string& text : texts) {
        std::istringstream lines(text);
        std::string line;
        int n = 0;
        while (std::getline(lines, line)) {
            ++n;
            EXPECT_LE(line_width(line, 20), 360) << "\"" << line << "\" in\n" << text;
        }
        EXPECT_LE(n, 2) << text;  // two lines of the least text fill the hint line at 320 CSS px
    }
}

TEST(FeverLedger, AFeverIsSetAgainstTheSameTimeBeforeIt) {
    FeverLedger ledger;
    long earned = 0;
    std::optional<FeverHaul> haul;
    // 100 s at a coin a second, a 40-second fever at four a second with the chest's 300, then on.
    for (std::int64_t t = 0; t <= 200; ++t) {
        const bool fever = t >= 100 && t < 140;
        if (auto h = ledger.step(t * 1'000'000, earned, fever, fever ? 300 : 0)) haul = h;
        earned += fever ? 4 : 1;
        if (t == 120) {
            const auto running = ledger.running(t * 1'000'000, earned);
            ASSERT_TRUE(running);
            EXPECT_EQ(running->earned, 84);
        }
    }
    ASSERT_TRUE(haul);
    EXPECT_DOUBLE_EQ(haul->start_s, 100);
    EXPECT_DOUBLE_EQ(haul->seconds, 40);
    EXPECT_EQ(haul->earned, 160);
    EXPECT_EQ(haul->before, 40);
    EXPECT_EQ(haul->baseline(), 40);
    EXPECT_FALSE(ledger.running(201'000'000, earned));
    EXPECT_EQ(haul_words(*haul), "FEVER paid 160 coins\n+120 on the 40 s before it");

    // A fever 5 s into the play: too little time before it for a baseline.
    FeverLedger early;
    std::optional<FeverHaul> first;
    for (std::int64_t t = 0; t <= 60; ++t)
        if (auto h = early.step(t * 1'000'000, t * 2, t >= 5 && t < 45)) first = h;
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->baseline());
    EXPECT_EQ(haul_words(*first), "FEVER paid 80 coins in 40 s");
}

}  // namespace
}  // namespace sufia
