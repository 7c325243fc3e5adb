// The coin bank and the payout: the stage start, spending, the music switch, the payout's
// marker table with and without the top point, one chain at a time, and the first push.

#include <map>

#include "field/powers.h"
#include "field_fixture.h"

namespace sufia::fieldtest {
namespace {

using FieldPayout = FieldTest;

// Each case builds a fresh stage on its own in-memory store. On the normal stage a stored 250 is
// taken as it is, while a stored 40 and a missing value both give 100; the time stage gives 100
// even with 250 stored.
TEST_F(FieldPayout, StageStartResetsTheGameWideFlagsAndTakesTheBankByStage) {
    struct Case {
        bool time_stage;
        int stored;  // "Coins" before the start; -1: none
        int bank;
    };
    for (Case c : {Case{false, 250, 250}, Case{false, 40, 100}, Case{false, -1, 100}, Case{true, 250, 100},
                   Case{true, -1, 100}}) {
        SCOPED_TRACE(testing::Message() << "time " << c.time_stage << " stored " << c.stored);
        store = SqliteStore::in_memory();
        // With -1 the key stays absent, so a missing bank is tested rather than a stored number.
        if (c.stored >= 0) store.set("Coins", c.stored);
        // A play that ended during a fever left every flag set.
        CoinMain::REACHS = CoinMain::FEVERS = CoinMain::FEVER_EVENT = true;
        // The previous case's stage has to go before the next is built. The flags set above are
        // static members of CoinMain and belong to no one object, so the new start has to lower
        // them itself.
        engine.world().clear();
        build(c.time_stage);
        EXPECT_FALSE(CoinMain::REACHS || CoinMain::FEVERS || CoinMain::FEVER_EVENT);
        EXPECT_EQ(main->CoinScore, c.bank);
        EXPECT_EQ(shown(f.coinDsp), c.bank);
        if (c.time_stage) {
            // This checks the key's presence: if nothing was stored, a time stage that wrote its
            // 100 into the store would fail here.
            EXPECT_EQ(store.has("Coins"), c.stored >= 0) << "the time stage never reads the bank";
        }
        EXPECT_EQ(main->CoinPay, 0);
        EXPECT_FALSE(main->payMode || main->CoinTopStop);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(f.bgm[i].active_self(), i == 1) << "music " << i;
        EXPECT_FALSE(f.SUBERIDAI.active_self() || f.suberidai.active_self() || f.clearCube.active_self());
        EXPECT_TRUE(f.stageCam.active_self());
        EXPECT_FALSE(f.eventCam.active_self());
    }
}

// The pairs cover a price above the bank, equal to it and below it: 5 - 9 would be -4 and has to
// stop at 0, while 100 - 3 leaves 97.
TEST_F(FieldPayout, CoinUseLowersTheBankNotBelowZeroAndShowsIt) {
    build();
    struct Case {
        int bank, price, left;
    };
    for (Case c : {Case{2, 3, 0}, Case{3, 3, 0}, Case{100, 3, 97}, Case{5, 9, 0}}) {
        // The bank is written directly, so the counter expected below has to be redrawn by CoinUse
        // itself.
        main->CoinScore = c.bank;
        main->CoinUse(c.price);
        EXPECT_EQ(main->CoinScore, c.left) << c.bank << " - " << c.price;
        EXPECT_EQ(shown(f.coinDsp), c.left);
    }
}

// A bank of 1,234,567 once read "234568": every digit of a 32-bit bank shows, each place
// inside the counter's panel, side by side and none squeezed flat.
TEST_F(FieldPayout, TheBankCounterShowsEveryDigitOfAnyBankInsideItsPanel) {
    build();
    const Rect panel = f.coinDsp.get<UiImage>()->rect;
    // The last value is the largest a signed 32-bit bank can hold, and needs ten places.
    for (int bank : {97, 1234567, 999999999, 2147483647}) {
        SCOPED_TRACE(bank);
        main->CoinScore = bank;
        // A price of 0 leaves the bank alone and serves only to redraw the counter.
        main->CoinUse(0);
        EXPECT_EQ(shown(f.coinDsp), bank);
        const SUJI_APP& d = *f.coinDsp.get<SUJI_APP>();
        const int places = static_cast<int>(std::to_string(bank).size());
        // Place 1 is the rightmost digit. The limit starts at the panel's right edge and moves to
        // each digit's left edge in turn, so every digit must end where its right neighbour
        // begins, give or take 0.01.
        float right = panel.x + panel.w;
        for (int i = 1; i <= places; ++i) {
            const Rect r = d.SUJI[static_cast<std::size_t>(i)].get<UiImage>()->rect;
            EXPECT_GE(r.x, panel.x) << "place " << i;
            EXPECT_LE(r.x + r.w, right + 0.01f) << "place " << i << " overlaps the one to its right";
            EXPECT_GE(r.y, panel.y);
            EXPECT_LE(r.y + r.h, panel.y + panel.h);
            EXPECT_GT(r.w, r.h * 0.5f) << "a digit squeezed flat";
            EXPECT_GT(r.h, panel.h * 0.45f) << "a digit too small to read";
            right = r.x;
        }
    }
}

TEST_F(FieldPayout, MusicSwitchLeavesExactlyTheAskedElementOnAndNeverTouchesElementZero) {
    build();
    f.bgm[0].set_active(false);
    // All 16 pairs are tried, including a switch to the music already playing, which must stay on.
    for (int from = 1; from <= 4; ++from)
        for (int to = 1; to <= 4; ++to) {
            main->BGMChenge(from);
            main->BGMChenge(to);
            for (int i = 1; i <= 4; ++i) EXPECT_EQ(f.bgm[i].active_self(), i == to) << from << "->" << to;
            EXPECT_FALSE(f.bgm[0].active_self());
        }
    for (int bad : {0, 5, -1}) {  // not a music number: everything falls silent, nothing breaks
        // Music 4 is still on from the loops above, so the first bad number, 0, has something to
        // silence; 5 and -1 must then turn nothing on.
        main->BGMChenge(bad);
        for (int i = 0; i <= 4; ++i) EXPECT_FALSE(f.bgm[i].active_self()) << bad;
    }
}

// Each tick's spawns, by marker name, in order of time.
std::vector<std::vector<std::string>> ticks(const SpawnLog& log, const StageField& f) {
    const std::pair<const char*, Vec3> markers[] = {{"B", f.bronPoint.position()},
                                                    {"B1", f.bronPoint1.position()},
                                                    {"B2", f.bronPoint2.position()}};
    // The map groups coins that share a time and sorts the ticks. Names within a tick keep the
    // log's order, so the expected lists must name the markers in spawn order.
    std::map<std::int64_t, std::vector<std::string>> by_time;
    for (const Spawn& s : log.named("Coin")) {
        // A coin at none of the three markers keeps the "?", which matches no expected row.
        std::string at = "?";
        for (const auto& [name, p] : markers)
            if (same_place(s.position, p)) at = name;
        by_time[s.time_us].push_back(at);
    }
    std::vector<std::vector<std::string>> out;
    std::int64_t last = -1;
    for (const auto& [t, names] : by_time) {
        if (last >= 0) {
            EXPECT_EQ(t - last, 200'000) << "ticks are 0.2 s apart";
        }
        last = t;
        out.push_back(names);
    }
    return out;
}

TEST_F(FieldPayout, PaysByTheMarkerTableWithAndWithoutTheTopPoint) {
    using V = std::vector<std::vector<std::string>>;
    struct Case {
        bool top_stop;
        int owed;
        V expected;
    };
    // Three coins are owed off per tick from 5 upwards, and one below that: 8 goes to 5, to 2, to
    // 1, to 0. With the top point stopped, a triple drops only B1 and B2 but still takes three
    // off: 6 goes to 3, then three single coins fall at B1.
    const Case cases[] = {
        {false, 1, {{"B"}}},
        {false, 4, {{"B"}, {"B"}, {"B"}, {"B"}}},
        {false, 5, {{"B", "B1", "B2"}, {"B"}, {"B"}}},
        {false, 8, {{"B", "B1", "B2"}, {"B", "B1", "B2"}, {"B"}, {"B"}}},
        {true, 1, {{"B1"}}},
        {true, 5, {{"B1", "B2"}, {"B1"}, {"B1"}}},  // four coins for five owed
        {true, 6, {{"B1", "B2"}, {"B1"}, {"B1"}, {"B1"}}},
    };
    build();
    const SoundClip tick = main->SE1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top stop " << c.top_stop << " owed " << c.owed);
        log.spawns.clear();
        engine.clear_sound_log();
        main->CoinTopStop = c.top_stop;
        main->CoinPay = c.owed;
        engine.step_frame();
        const std::int64_t started = engine.now_us();
        EXPECT_TRUE(main->payMode);
        engine.advance(0.18);  // 11 frames
        EXPECT_TRUE(log.spawns.empty()) << "the first tick waits 0.2 s";
        // The 0.3 s of slack leaves room for one tick too many, which would then show up in the
        // comparison: with four ticks due, the last comes at 0.8 s and a fifth would come at 1.0
        // s, before the wait ends.
        engine.advance(0.2 * static_cast<double>(c.expected.size()) + 0.3);
        EXPECT_EQ(ticks(log, f), c.expected);
        ASSERT_FALSE(log.spawns.empty());
        EXPECT_EQ(log.spawns.front().time_us - started, 200'000);
        EXPECT_EQ(engine.count_sound(tick), c.expected.size()) << "one tick sound per tick";
        // The next case also relies on this: a chain still running would pay its coins on the old
        // timing.
        EXPECT_EQ(main->CoinPay, 0);
        EXPECT_FALSE(main->payMode);
    }
}

TEST_F(FieldPayout, MoreOwedDuringAChainIsPaidByTheSameChain) {
    build();
    main->CoinPay = 7;
    std::size_t most_waiting = 0;
    engine.step_until(20, [&] { return !log.spawns.empty(); });
    // The first tick took three of the 7.
    EXPECT_EQ(main->CoinPay, 4);
    main->CoinPay = 100;
    // The raise to 100 takes 32 ticks of three, down to 4, and then four single ones: 36 ticks, or
    // 7.2 s.
    const bool ended = engine.step_until(60 * 60, [&] {
        // Sampled at every check, because a second chain that came and went would not be seen at
        // the end.
        most_waiting = std::max(most_waiting, engine.world().scheduler().waiting_for(main));
        return !main->payMode;
    });
    ASSERT_TRUE(ended);
    EXPECT_EQ(most_waiting, 1u) << "never a second chain";
    EXPECT_EQ(log.named("Coin").size(), 103u);  // 3 before the raise, then the whole 100
    EXPECT_EQ(main->CoinPay, 0);
    engine.advance(1.0);
    EXPECT_EQ(log.named("Coin").size(), 103u);
}

TEST_F(FieldPayout, FirstPushIsOneFramesWorthOfForceAlongThePiecesOwnForwardAxis) {
    build();
    Object piece;
    engine.build([&] {
        piece = create_object("piece");
        // Unturned, a push along the piece's own axis would look the same as one along a fixed
        // world axis.
        piece.set_rotation(from_euler_degrees(0, 90, 0));  // forward turned onto world x
        piece.add<RigidBody>();
        piece.add<powers>();
    });
    engine.step_frame();
    auto* body = piece.get<RigidBody>();
    // With a frame of 1/60 s this would be 3 * 100 * 250 = 75,000.
    const float expected = 180.f * engine.frame_time() * 100.f * 250.f;
    EXPECT_NEAR(body->pending_force.x, expected, expected * 1e-4f);
    EXPECT_NEAR(body->pending_force.y, 0.f, 1e-2f);
    EXPECT_NEAR(body->pending_force.z, 0.f, 1e-2f);
    EXPECT_EQ(body->pending_impulse, Vec3{});
    const Vec3 after_start = body->pending_force;
    engine.advance(0.5);  // no physics here: anything added later would pile up
    EXPECT_EQ(body->pending_force, after_start);
}

}  // namespace
}  // namespace sufia::fieldtest
