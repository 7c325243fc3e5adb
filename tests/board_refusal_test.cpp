// A refused move or item says why, beside what was pressed, through the stage's own buttons;
// the board still refuses exactly as before, and a move it takes says nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "field/SideSet.h"
#include "frontend/SaveLoad.h"
#include "scenes/Stage.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

// Adds to the stage fixture a way to press things by name, a record of the state a refusal must
// not touch, and a reset between cases. The note and its words are looked up at each call, so no
// handle is kept across a reload of the stage.
struct RefusalTest : StageFixture {
    Object note() const { return find_object("RefusalNote"); }
    std::string words() const { return find_object("RefusalWords").get<UiText>()->text; }

    // Presses a stage object as the pointer would: a button's click, or a strip's press and
    // release at the same point.
    void press(const std::string& name) {
        // The ASSERTs here end press() alone, not the test that called it: after a wrong name the
        // caller runs on, and its own checks fail as well.
        const Object o = find_object(name);
        ASSERT_TRUE(o) << name;
        if (auto* bt = o.get<UiButton>()) {
            bt->on_click();
            return;
        }
        auto* area = o.get<PointerArea>();
        ASSERT_NE(area, nullptr) << name;
        // The position has to be set before on_down, since the handlers read the pointer. Pressing
        // and releasing at one point still counts as a slide, so no travel is needed for the move
        // to be taken.
        engine.pointer().position = {stage_layout::kStripX + 40, 300};
        area->on_down();
        area->on_up();
    }

    // What a refusal must leave as it was.
    struct Snapshot {
        // The defaulted comparison covers all fields, the three item counts one by one. warpLock
        // is left out because some refused taps do clear it; that has a test of its own.
        Rows rows;
        int first, second, bank, items[3];
        bool operator==(const Snapshot&) const = default;
    };
    // The values follow the order of the struct's fields. Item counts are read back through
    // SaveLoad, so an item that was spent shows up even when the board looks the same.
    Snapshot snapshot() const {
        return {rows(),
                b->choisNum1,
                b->choisNum2,
                field->CoinScore,
                {SaveLoad::itemsLoad(1), SaveLoad::itemsLoad(2), SaveLoad::itemsLoad(3)}};
    }

    // The cases of a test share one loaded stage, so whatever a case changes has to be put back
    // here. From this state a swap, a slide and a rotation are all taken; each setup then adds its
    // own obstacle. Pieces tagged Zonbi are not removed.
    void calm() {
        // The note outlives the second between two cases: it is still fading at 1.4 s. Without
        // this line the words of one refusal would still be showing in the next case.
        note().set_active(false);
        // A pressed position of 0 counts as no press, and 0, 0 means that no cell is chosen for a
        // swap.
        put(BoardState::idle().row_pressed_at(0).chosen(0, 0));
        // These flags are static members, so they are not tied to one board and would carry over
        // from a case that sets them.
        CoinMain::FEVERS = CoinMain::REACHS = CoinMain::FEVER_EVENT = false;
        set_pool({1, 2, 3, 4, 5});
        board_from_rows(kNoLines);
        field->CoinScore = 10;
        set_items(1, 1, 1);
        b->SideObjct.get<SideSet>()->times = 0;
    }
};

TEST_F(RefusalTest, EachRefusalSaysWhyBesideWhatWasPressedAndATakenMoveSaysNothing) {
    loadMedal();
    struct Case {
        const char* what;
        std::function<void(RefusalTest&)> setup;
        const char* pressed;
        const char* says;  // a part of the words; nullptr: the move is taken, no note
    };
    // The case that creates a zombie piece stands last because calm() leaves such pieces on the
    // field. Placed earlier, it would take away the ground for the "No zombie pieces" refusal.
    const Case cases[] = {
        {"a swap with two coins", [](RefusalTest& t) { t.field->CoinScore = 2; }, "Tap7", "Not enough coins"},
        {"a swap while a chain runs", [](RefusalTest& t) { t.put(BoardState().busy()); }, "Tap7", "chain"},
        {"the first cell tapped again", [](RefusalTest& t) { t.b->SfiaChoisBot(7); }, "Tap7", "another sphere"},
        {"a swap under way", [](RefusalTest& t) { t.put(BoardState().chosen(4, 5)); }, "Tap7", "One swap"},
        {"a slide within the lock", [](RefusalTest& t) { t.put(BoardState().moves_locked().row_pressed_at(500)); },
         "RowStrip2", "One move at a time"},
        {"a slide while a chain runs", [](RefusalTest& t) { t.put(BoardState().busy()); }, "RowStrip2", "chain"},
        {"a rotation while a chain runs", [](RefusalTest& t) { t.put(BoardState().busy()); }, "Rotate", "chain"},
        {"a rotation within the lock", [](RefusalTest& t) { t.put(BoardState().moves_locked()); }, "Rotate", "One move"},
        {"the fever item at five colours", [](RefusalTest&) {}, "Item3Button", "3 COLOURS"},
        {"the fever item with none left",
         [](RefusalTest& t) {
             // At five colours the item is refused for the number of colours. Bringing the pool
             // down to three, on a board made of just those, leaves the missing item as the reason
             // to be named.
             t.set_pool({1, 2, 3}), t.board_from_rows({"12312", "23123", "31231", "12312", "23123"}),
                 t.set_items(1, 1, 0);
         },
         "Item3Button", "No fever items"},
        {"the fever item during fever", [](RefusalTest&) { CoinMain::FEVERS = true; }, "Item3Button", "Fever is on"},
        {"the fever item in zombie mode", [](RefusalTest& t) { t.put(BoardState().zombie_mode()); }, "Item3Button",
         "zombie mode"},
        {"the zombie item with none left", [](RefusalTest& t) { t.set_items(0, 1, 1); }, "Item1Button", "No zombie items"},
        {"the zombie item with no zombie piece", [](RefusalTest&) {}, "Item1Button", "No zombie pieces"},
        {"the pocket item with none left", [](RefusalTest& t) { t.set_items(1, 0, 1); }, "Item2Button", "No pocket items"},
        {"the pocket item at 40 seconds", [](RefusalTest& t) { t.b->SideObjct.get<SideSet>()->times = 40; },
         "Item2Button", "open long enough"},
        {"time is up", [](RefusalTest& t) { t.put(BoardState().time_up()); }, "Tap7", nullptr},
        // Taken moves: no words.
        {"a swap's first tap", [](RefusalTest&) {}, "Tap7", nullptr},
        {"a slide", [](RefusalTest&) {}, "RowStrip2", nullptr},
        {"a rotation", [](RefusalTest&) {}, "Rotate", nullptr},
        {"the pocket item at 39 seconds", [](RefusalTest& t) { t.b->SideObjct.get<SideSet>()->times = 39; },
         "Item2Button", nullptr},
        {"the zombie item with a piece on the field",
         [](RefusalTest&) { create_object("ZombiePiece").set_tag("Zonbi"); }, "Item1Button", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calm();
        c.setup(*this);
        engine.clear_sound_log();
        // Taken after the setup, which may itself choose a cell or change the coins. Only what the
        // press does can then make a difference.
        const Snapshot before = snapshot();
        // A null "says" covers two outcomes: a move that is taken, and a refusal at time-up, which
        // gives no words. This flag tells them apart below.
        const bool refused_time_up = b->EndFlag;
        press(c.pressed);
        if (c.says) {
            EXPECT_EQ(snapshot(), before) << "a refusal changes nothing";
            ASSERT_TRUE(note().active());
            EXPECT_NE(words().find(c.says), std::string::npos) << words();
            EXPECT_EQ(heard("se_refuse"), 1u);
            const Vec3 at = note().position();
            EXPECT_GT(at.y, 60.f);
            EXPECT_LT(at.y, 640.f) << "over the board's half of the canvas";
        } else {
            EXPECT_FALSE(note().active()) << words();
            EXPECT_EQ(heard("se_refuse"), 0u);
            if (refused_time_up) {
                EXPECT_EQ(snapshot(), before) << "time-up refuses without words";
            } else {
                // Each taken move shows somewhere in the snapshot: a first tap as the chosen cell,
                // a slide or a rotation in the rows, an item in its count.
                EXPECT_NE(snapshot(), before) << "the move was taken";
            }
        }
        engine.advance(1.0);
    }
}

TEST_F(RefusalTest, TheNoteStandsBesideTheTappedCellAndFadesAway) {
    loadMedal();
    calm();
    // With no coins the tap is sure to be refused, and the note appears.
    field->CoinScore = 0;
    press("Tap21");  // bottom left
    ASSERT_TRUE(note().active());
    const Vec2 cell = stage_layout::cell_centre(21);
    const Vec3 at = note().position();
    EXPECT_LT(std::abs(at.y - cell.y), 100.f);
    EXPECT_LT(std::abs(at.x - cell.x), 200.f);
    // The check allows 220 to the left of the note's position. Cell 21 is in the leftmost column,
    // where a note placed beside its cell comes closest to leaving the canvas.
    EXPECT_GE(at.x - 220, 0.f) << "inside the canvas";
    // The two steps add up to 1.8 s: at 1.4 s the note is less than half opaque but may still be
    // active, and by 1.8 s it has to be switched off, not just invisible.
    engine.advance(1.4);
    EXPECT_LT(note().get<UiImage>()->tint.a, 0.5f) << "fading";
    engine.advance(0.4);
    EXPECT_FALSE(note().active());
}

// The board's own guard names the first reason in the rules' order, and the move itself
// follows it: refused, nothing changes; taken, it does.
TEST_F(RefusalTest, TheBoardsGuardNamesTheReasonAndTheMoveFollowsIt) {
    loadMedal();
    // What "at" means depends on the move: a cell from 1 to 25 for a swap, a row from 1 to 5 for a
    // slide. The other moves get 0.
    struct Case {
        const char* what;
        std::function<void(RefusalTest&)> setup;
        BoardMove move;
        int at;
        Refusal expect;
    };
    auto none = [](RefusalTest&) {};
    auto pressed = [](RefusalTest& t) { t.put(BoardState().row_pressed_at(500)); };
    // Cases with two obstacles fix which reason wins. For a slide the lock comes before the busy
    // board, for a rotation the busy board comes before the lock. Coins come before the repeated
    // cell, coming zombies before a busy board, and an empty stock before the 40 seconds.
    const Case cases[] = {
        {"a tap off the board", none, BoardMove::Swap, 26, Refusal::NotOnBoard},
        {"time-up before a chain", [](RefusalTest& t) { t.put(BoardState().time_up().busy()); }, BoardMove::Swap, 7,
         Refusal::TimeUp},
        {"a swap with too few coins, already chosen",
         [](RefusalTest& t) { t.b->SfiaChoisBot(7), t.field->CoinScore = 2; }, BoardMove::Swap, 7,
         Refusal::NotEnoughCoins},
        {"the first cell again", [](RefusalTest& t) { t.b->SfiaChoisBot(7); }, BoardMove::Swap, 7, Refusal::SameCell},
        {"a swap's first tap", none, BoardMove::Swap, 7, Refusal::None},
        {"a release without a press", none, BoardMove::Slide, 2, Refusal::NoPress},
        {"a release in the lock, on a busy board",
         [](RefusalTest& t) { t.put(BoardState().row_pressed_at(500).moves_locked().busy()); }, BoardMove::Slide, 2,
         Refusal::Locked},
        {"a release on a busy board", [](RefusalTest& t) { t.put(BoardState().row_pressed_at(500).busy()); },
         BoardMove::Slide, 2, Refusal::Busy},
        {"a release off the board's rows", pressed, BoardMove::Slide, 6, Refusal::NotOnBoard},
        {"a release", pressed, BoardMove::Slide, 2, Refusal::None},
        {"a rotation, busy and locked", [](RefusalTest& t) { t.put(BoardState().moves_locked().busy()); },
         BoardMove::Rotate, 0, Refusal::Busy},
        {"the fever item with zombies on the way, busy",
         [](RefusalTest& t) { t.put(BoardState().zombie_request().busy()); }, BoardMove::FeverItem, 0,
         Refusal::ZombiesComing},
        {"the fever item at three colours after time-up",
         [](RefusalTest& t) {
             // With three colours the fever item has no colour reason against it, so time-up is
             // what must be named.
             t.put(BoardState().pool({1, 2, 3}).time_up());
         },
         BoardMove::FeverItem, 0, Refusal::TimeUp},
        {"the pocket item at 40 seconds with none left",
         [](RefusalTest& t) { t.set_items(1, 0, 1), t.b->SideObjct.get<SideSet>()->times = 40; }, BoardMove::PocketItem,
         0, Refusal::NoItems},
        {"the pocket item at 40 seconds", [](RefusalTest& t) { t.b->SideObjct.get<SideSet>()->times = 40; },
         BoardMove::PocketItem, 0, Refusal::PocketsLongEnough},
        {"the pocket item at 39 seconds", [](RefusalTest& t) { t.b->SideObjct.get<SideSet>()->times = 39; },
         BoardMove::PocketItem, 0, Refusal::None},
        {"the zombie item while a removal plays",
         [](RefusalTest& t) { create_object("ZombiePiece").set_tag("Zonbi"), t.b->ZonbiDels.set_active(true); },
         BoardMove::ZombieItem, 0, Refusal::RemovalPlaying},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calm();
        // calm() does not remove pieces, and one left by an earlier case would change what the
        // zombie item answers.
        for (Object o : find_all_with_tag("Zonbi")) destroy(o);
        b->ZonbiDels.set_active(false);
        // This frame has to pass before the setup runs, or the old pieces could still be found by
        // their tag.
        engine.advance(0.02);  // the destroyed pieces go at the frame's end
        c.setup(*this);
        // The guard is asked on exactly the state the move then meets. Any change between the two
        // calls would let them disagree without a cause in the rules.
        EXPECT_EQ(b->why_refused(c.move, c.at), c.expect);
        const Snapshot before = snapshot();
        switch (c.move) {
        case BoardMove::Swap: b->SfiaChoisBot(c.at); break;
        case BoardMove::Slide:
            engine.pointer().position = {600, 300};
            // Only the release is called; the press comes from row_pressed_at in the setup. That
            // lets the NoPress case leave it at 0, which a real press would overwrite.
            b->Idobot1Up(c.at);
            break;
        case BoardMove::Rotate: b->kaitenSufia(); break;
        case BoardMove::ZombieItem: b->ZonbiDelBot(); break;
        case BoardMove::PocketItem: b->forcedSideSet(); break;
        case BoardMove::FeverItem: b->forcedFever(); break;
        }
        if (c.expect == Refusal::None) EXPECT_NE(snapshot(), before) << "the move was taken";
        else EXPECT_EQ(snapshot(), before) << "a refusal changes nothing";
        engine.advance(1.0);
    }
}

// A swap's tap refused once it has reached the choice still clears warpLock; one refused
// before (time-up, a busy board) leaves it set.
TEST_F(RefusalTest, OnlyATapRefusedAtTheChoiceClearsTheWarpLock) {
    loadMedal();
    struct Case {
        const char* what;
        std::function<void(RefusalTest&)> setup;
        bool clears;
    };
    const Case cases[] = {
        {"time is up", [](RefusalTest& t) { t.put(BoardState().time_up()); }, false},
        {"a chain runs", [](RefusalTest& t) { t.put(BoardState().busy()); }, false},
        {"too few coins", [](RefusalTest& t) { t.field->CoinScore = 2; }, true},
        {"a swap under way", [](RefusalTest& t) { t.put(BoardState().chosen(4, 5)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calm();
        c.setup(*this);
        // Sets warpLock last, after calm() and the setup, so that the tap below is the only thing
        // that can clear it.
        put(BoardState().swap_handled());
        const Snapshot before = snapshot();
        b->SfiaChoisBot(7);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(b->warpLock, !c.clears);
    }
}

// The stage is used as loaded, before its start signal, and without calm(), so the board's own
// waiting state is what refuses the tap.
TEST_F(RefusalTest, TheTimeStageTellsToWaitForTheStartAndHasNoFeverItem) {
    loadTime();
    // Plenty of coins, so that a lack of them cannot be the reason given.
    field->CoinScore = 100;
    press("Tap7");
    ASSERT_TRUE(note().active());
    EXPECT_NE(words().find("Wait for GO"), std::string::npos) << words();
    EXPECT_EQ(b->choisNum1, 0);
    // An item in stock and a pool of three remove the usual reasons against the fever item. The
    // refusal must then name the stage itself, replace the words of the earlier note and leave the
    // item unspent.
    set_items(1, 1, 1);
    set_pool({1, 2, 3});
    press("Item3Button");
    EXPECT_NE(words().find("time stage"), std::string::npos) << words();
    EXPECT_EQ(SaveLoad::itemsLoad(3), 1);
}

}  // namespace
}  // namespace sufia::boardtest
