// The collection volumes: coins by volume kind, every prize id through a front and a side
// volume in each mode, the stored-item draw, and bodies no volume touches.

#include "field/DelCoin.h"
#include "field/ItemID.h"
#include "field/SideSet.h"
#include "field_fixture.h"
#include "frontend/SaveLoad.h"
#include "tests/support/BoardState.h"

namespace sufia::fieldtest {
namespace {

// Passes bodies straight to the collection volumes with dispatch_trigger, so no physics has to
// carry them there, then checks the bank, the field and whether the body still exists. The fixture
// builds a field before each test, and body() supplies the coin or prize piece. One prize table
// drives both the front and the side volume test: mode and board are set first, then the piece is
// made, then a PrizeProbe records the state just before the trigger and names what changed after
// it.
struct FieldCollect : FieldTest {
    void SetUp() override {
        FieldTest::SetUp();
        build();
    }
    // An id of 0 adds no ItemID, so the table's id 0 row sends a prize tag without that component.
    // The returned handle tests false once the body is removed, which is how the tests see that it
    // was taken.
    Object body(const std::string& tag, int id = 0) {
        Object o;
        engine.build([&] {
            o = create_object("body");
            o.set_tag(tag);
            if (id) o.add<ItemID>().TiemIDs = id;
        });
        return o;
    }
};

TEST_F(FieldCollect, CoinsAreCountedOnlyByFrontVolumesAndTakenOnlyWhereCoinsAreTaken) {
    struct Case {
        const char* volume;
        bool del_mode;  // for the DelCoin volumes
        bool has_main;
        int counted;
        bool taken;
    };
    const Case cases[] = {
        {"FrontVolume", true, true, 1, true},
        {"FrontVolume", true, false, 0, true},   // no CoinMain to count for: still taken
        {"FrontVolume", false, true, 0, false},  // coins pass untouched
        {"SideVolumeL", true, true, 0, true},
        {"SideVolumeL", false, true, 0, false},
        {"LostCollect", false, true, 0, true},  // its plain coin remover takes it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        Object v = find_object(c.volume);
        DelCoin* d = v.get<DelCoin>();
        d->DelMode = c.del_mode;
        d->MainObjcts = c.has_main ? f.main : Object{};
        main->CoinScore = 41;
        // Brings the display back to 41 too; otherwise a row that counts nothing would still show
        // the 42 left by a counting row before it.
        main->showBank();
        Object coin = body("COIN");
        engine.dispatch_trigger(v, coin);
        EXPECT_EQ(main->CoinScore, 41 + c.counted);
        EXPECT_EQ(shown(f.coinDsp), 41 + c.counted);
        EXPECT_EQ(!coin, c.taken);
        d->MainObjcts = f.main;
        d->DelMode = std::string(c.volume) != "LostCollect";
    }
}

TEST_F(FieldCollect, BodiesOfOtherTagsAreLeftAlone) {
    for (const char* name : {"FrontVolume", "SideVolumeL", "LostCollect", "CoinCrearCube"}) {
        // A volume that is switched off takes nothing, so the clearing cube must be on for its
        // pass to test the tag.
        f.clearCube.set_active(true);
        // Id 9 would start reach on a prize piece, hence the REACHS check below.
        Object stranger = body("coin", 9);  // tags compare exactly
        engine.dispatch_trigger(find_object(name), stranger);
        EXPECT_TRUE(stranger) << name;
        EXPECT_FALSE(CoinMain::REACHS);
    }
}

TEST_F(FieldCollect, TheClearingVolumeTakesCoinsOnlyWhileSwitchedOn) {
    Object coin = body("COIN");
    engine.dispatch_trigger(f.clearCube, coin);
    EXPECT_TRUE(coin) << "off at the start";
    f.clearCube.set_active(true);
    Object piece = body("Takara", 9);
    engine.dispatch_trigger(f.clearCube, piece);
    engine.dispatch_trigger(f.clearCube, coin);
    EXPECT_FALSE(coin);
    EXPECT_TRUE(piece) << "only coins";
    EXPECT_EQ(main->CoinScore, 100);
}

enum Mode { Normal, Reach, Fever };

// What one prize piece did, read from the field and the board: a list of effects.
struct PrizeProbe {
    FieldCollect& t;
    // Indexed by item number, 1 to 3; slot 0 stays unused.
    int items[4]{};
    int pay = 0;
    std::size_t spawns = 0;

    // Construct it after the setup and before the trigger: item counts, CoinPay and the length of
    // the spawn log are the baseline that effects() compares with.
    explicit PrizeProbe(FieldCollect& test) : t(test) {
        for (int n = 1; n <= 3; ++n) items[n] = SaveLoad::itemsLoad(n);
        pay = t.main->CoinPay;
        spawns = t.log.spawns.size();
    }
    // Joins the effects with commas in a fixed order, or gives "none". Spawns, items and pay are
    // differences from the baseline, but slide, pockets, zombie, gold and reach are read as they
    // stand now, so one already on before the trigger is reported as well.
    std::string effects() const {
        std::string out;
        auto add = [&](const std::string& e) { out += (out.empty() ? "" : ",") + e; };
        for (std::size_t i = spawns; i < t.log.spawns.size(); ++i) {
            const Spawn& s = t.log.spawns[i];
            // A spawn away from itemPoint gets a suffix, so it cannot match an expected name in
            // the table.
            add("spawn:" + s.name + (same_place(s.position, t.f.itemPoint.position()) ? "" : "@elsewhere"));
        }
        if (t.f.suberidai.active_self()) add("slide");
        if (t.f.sidePockets.get<SideSet>()->Opens) add("pockets");
        for (int n = 1; n <= 3; ++n)
            if (SaveLoad::itemsLoad(n) != items[n]) add("item" + std::to_string(n));
        if (t.board->ColorP) add("zombie");
        if (t.board->GOLDpoint) add("gold");
        if (t.main->CoinPay != pay) add("pay" + std::to_string(t.main->CoinPay - pay));
        if (t.f.chancePanel.active_self()) add("reach");
        return out.empty() ? "none" : out;
    }
};

struct PrizeCase {
    int id;
    Mode mode;
    const char* expected;
    int draw = 0;     // the scripted item draw
    int azukari = 0;  // gold on the board
    const char* tag = "Takara";
};

// The draws sit on both sides of each boundary: up to 120 gives item 1, 121 to 145 item 2, and 146
// to 150 item 3. Id 10 raises the gold flag on a board without gold, while the row with three gold
// runs pays 50 coins instead.
const PrizeCase kFrontCases[] = {
    {1, Normal, "none"},
    {2, Normal, "spawn:Prize9"},
    {2, Reach, "spawn:Prize7"},
    {2, Fever, "spawn:Prize7"},
    {3, Normal, "spawn:Prize6"},
    {4, Fever, "spawn:Prize5"},
    {5, Normal, "slide"},
    {6, Fever, "pockets"},
    {7, Normal, "item1", 1},
    {7, Normal, "item1", 120},
    {7, Reach, "item2", 121},
    {7, Normal, "item2", 145},
    {7, Normal, "item3", 146},
    {7, Normal, "item3", 150},
    {8, Normal, "zombie", 0, 0, "Zonbi"},
    {8, Reach, "none", 0, 0, "Zonbi"},
    {8, Fever, "none", 0, 0, "Zonbi"},
    {9, Normal, "reach"},
    {9, Normal, "reach", 0, 0, "Zonbi"},  // a zombie piece pays by its id like any other
    {9, Reach, "none"},
    {9, Fever, "none"},
    {10, Normal, "gold"},
    {10, Fever, "pay50", 0, 3},
    {0, Normal, "none"},
    {11, Normal, "none"},
};

// Both flags are static and outlive a single case, so each call writes both; Normal clears them.
void set_mode(Mode m) {
    CoinMain::REACHS = m == Reach;
    CoinMain::FEVERS = m == Fever;
}

TEST_F(FieldCollect, EveryPrizeIdThroughAFrontVolume) {
    for (const PrizeCase& c : kFrontCases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " mode " << c.mode << " draw " << c.draw);
        // A fresh field for each row, since a slide or pocket opened by one row would show up in
        // the effects of the next.
        engine.world().clear();
        build();
        set_mode(c.mode);
        boardtest::BoardState().gold_runs(c.azukari).apply(*board);
        // Rows with draw 0 script nothing, so the check for leftover draws below holds for them as
        // well.
        if (c.draw) engine.play_random().script({c.draw});
        Object piece = body(c.tag, c.id);
        const PrizeProbe probe(*this);
        engine.dispatch_trigger(f.front, piece);
        EXPECT_EQ(probe.effects(), c.expected);
        EXPECT_FALSE(piece) << "the piece is removed in every case";
        // A scripted draw still queued would mean that the piece never made its draw.
        EXPECT_EQ(engine.play_random().scripted_left(), 0u);
    }
}

// Reuses the front table but ignores its expected effects. The field is not rebuilt between rows,
// so a switch turned on by one piece would also fail the rows after it.
TEST_F(FieldCollect, EveryPrizeIdThroughASideVolumeIsOnlyRemoved) {
    for (const PrizeCase& c : kFrontCases)
        for (bool del_mode : {true, false}) {
            SCOPED_TRACE(testing::Message() << "id " << c.id << " mode " << c.mode << " DelMode " << del_mode);
            set_mode(c.mode);
            boardtest::BoardState().gold_runs(c.azukari).apply(*board);
            f.sides[1].get<DelCoin>()->DelMode = del_mode;
            Object piece = body(c.tag, c.id);
            const PrizeProbe probe(*this);
            engine.dispatch_trigger(f.sides[1], piece);
            EXPECT_EQ(probe.effects(), "none");
            EXPECT_FALSE(piece);
        }
}

TEST_F(FieldCollect, ReachPieceStartsReachWithItsMusicAndChanceTime) {
    Object piece = body("Takara", 9);
    engine.dispatch_trigger(f.front, piece);
    EXPECT_TRUE(CoinMain::REACHS);
    // Of tracks 1 to 4 only number 3 may be on.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(f.bgm[i].active_self(), i == 3);
    EXPECT_TRUE(f.chancePanel.active());
    EXPECT_EQ(shown(f.chancePanel), 30);
}

TEST_F(FieldCollect, StoredItemShowsItsPictureAndRefreshesTheCountersEvenAtTheLimit) {
    // A draw of 130 picks item 2, already at 99: the count stays there, yet the picture must still
    // appear.
    store.set("item2", 99);
    engine.play_random().script({130});
    engine.dispatch_trigger(f.front, body("Takara", 7));
    EXPECT_EQ(SaveLoad::itemsLoad(2), 99);
    EXPECT_TRUE(f.itemGetDsp.active_self());
    EXPECT_EQ(texture_name(f.itemGetImg.get<UiImage>()->texture), "item_2");
    engine.advance(2.05);
    EXPECT_FALSE(f.itemGetDsp.active_self()) << "the scene's panel hides itself";
}

}  // namespace
}  // namespace sufia::fieldtest
