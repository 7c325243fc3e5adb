// The medal stage keeps what the player has: its bank is written as it changes (a few times
// a second at most, always the latest value) and its field (every coin and prize piece, with
// its pose) is stored every few seconds of play and when the stage is left, and laid again
// at the next entry. The time stage
// keeps neither; a stored field that cannot be read is set aside and the pile laid.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <string_view>
#include <tuple>

#include "field/FieldSnapshot.h"
#include "field/ItemID.h"
#include "field/SideSet.h"
#include "runtime/store/FieldSnapshotStore.h"
#include "scenes/PusherField.h"
#include "tests/support/FieldPiles.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

struct KeptField : StageFixture {
    FieldSnapshotStore fields{store.database()};

    void SetUp() override {
        StageFixture::SetUp();
        engine.set_field_store(&fields);
    }
    static std::vector<FieldPiece> sorted(std::vector<FieldPiece> v) {
        auto key = [](const FieldPiece& p) {
            return std::tuple(p.prize, p.position.x, p.position.y, p.position.z, p.rotation.w, p.rotation.x,
                              p.rotation.y, p.rotation.z);
        };
        std::sort(v.begin(), v.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
        return v;
    }
    std::size_t coins() const { return find_all_with_tag("COIN").size(); }
    std::int64_t rows(const char* sql) const {
        sqlite3_stmt* st = nullptr;
        std::int64_t n = -1;
        if (sqlite3_prepare_v2(store.handle(), sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    }
    // The stage entered on `record`: set aside with one line naming `why`, kept in the aside
    // table, and the fresh pile laid; the next entry lays the pile without a word.
    void expect_set_aside(const StoredField& record, const char* why) {
        fields.save_field(record);
        ASSERT_EQ(sqlite3_exec(store.handle(), "DELETE FROM saved_field_aside", nullptr, nullptr, nullptr), SQLITE_OK);
        testing::internal::CaptureStderr();
        loadMedal();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(coins(), static_cast<std::size_t>(PusherFieldLayout{}.pile));
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(why), std::string::npos) << err;
        EXPECT_FALSE(fields.load_field().has_value()) << "the next entry lays the pile without a word";
        EXPECT_EQ(rows("SELECT count(*) FROM saved_field_aside"), 1) << "kept, not deleted";
    }
    // Just after the field is written: every coin on the field or owed is in the saved field or
    // in the saved owed count (a coin the field leaves out, off the top of a heap where the
    // payout drops, is owed back).
    void expect_every_coin_kept() {
        std::string why;
        const auto kept = decode_field(*fields.load_field(), why);
        ASSERT_TRUE(kept.has_value()) << why;
        EXPECT_EQ(static_cast<long>(kept->size()) + store.get("CoinsOwed", -1),
                  static_cast<long>(coins()) + field->CoinPay);
    }
    void leave() {
        b->MenuJump();
        ASSERT_TRUE(step_until(3.0, [&] { return engine.scene_name() == "TopMenu"; }));
    }
};

TEST_F(KeptField, AFreshSaveLaysThePileAndTheFieldLeftBehindIsLaidAgainPieceForPiece) {
    loadMedal();
    const auto pile = static_cast<std::size_t>(PusherFieldLayout{}.pile);
    EXPECT_EQ(coins(), pile);
    // Play has moved the field on: coins gone, others turned, prize pieces lying among them.
    auto all = find_all_with_tag("COIN");
    for (std::size_t i = 0; i < 9; ++i) destroy(all[i]);
    all[20].set_position({1.25f, 0.0801f, -2.7182818f});
    all[20].set_rotation(from_euler_degrees(33.3f, 71.f, 90.f));
    spawn(b->items[3], Vec3{-2.5f, 0.45f, 1.f}, from_euler_degrees(0, 12.f, 5.f));
    spawn(b->items[8], Vec3{0.5f, 0.45f, -3.f}, Quat{});
    engine.step_frame();
    const auto before = sorted(capture_field());
    ASSERT_EQ(before.size(), pile - 9 + 2);

    leave();
    ASSERT_TRUE(fields.load_field().has_value());
    loadMedal();
    EXPECT_EQ(coins(), pile - 9) << "the kept coins, not the pile";
    EXPECT_EQ(sorted(capture_field()), before) << "every pose to the bit, prize pieces with their ids";
    ASSERT_EQ(find_all_with_tag("Zonbi").size(), 1u);
    EXPECT_EQ(find_all_with_tag("Zonbi")[0].get<ItemID>()->TiemIDs, 8);
}

// A field kept while the side pockets were open (the process killed, no way out taken) comes
// back with them open and counting on from the seconds they had; kept closed, they stay so.
TEST_F(KeptField, OpenSidePocketsComeBackWithTheSecondsTheyHadLeft) {
    loadMedal();
    b->SideObjct.get<SideSet>()->OpenStarts(20);
    engine.advance(static_cast<double>(CoinMain::kFieldSaveGapUs) / 1e6 + 0.5);  // one keeping
    const int kept = store.get("SidePocket");
    EXPECT_NEAR(kept, 17, 1);
    loadMedal();
    const SideSet& pockets = *b->SideObjct.get<SideSet>();
    EXPECT_TRUE(pockets.Opens);
    EXPECT_EQ(pockets.times, kept);
    EXPECT_TRUE(find_object("SideDsp").active());
    engine.advance(1.05);
    EXPECT_EQ(shown(find_object("SideDsp")), kept - 1) << "counting on";

    engine.advance(kept + 4.0);  // closed, and the field kept since
    EXPECT_FALSE(pockets.Opens);
    EXPECT_EQ(store.get("SidePocket"), 0);
    loadMedal();
    EXPECT_FALSE(b->SideObjct.get<SideSet>()->Opens);
    leave();
    store.set("SidePocket", 1'000'000);  // a hand-edited save: bounded
    loadMedal();
    EXPECT_EQ(b->SideObjct.get<SideSet>()->times, 600);
}

TEST_F(KeptField, TheTimeStageNeitherLaysNorKeepsAField) {
    const StoredField kept = encode_field({{0, {0, 0.08f, 0}, {}}, {0, {1, 0.08f, 0}, {}}});
    fields.save_field(kept);
    loadTime();
    EXPECT_EQ(coins(), static_cast<std::size_t>(PusherFieldLayout{}.pile));
    field->addCoinScore(500);
    leave();
    EXPECT_EQ(fields.load_field(), kept);
    EXPECT_FALSE(store.has("Coins")) << "the time stage's bank is never the medal bank";
}

TEST_F(KeptField, AStoredFieldThatCannotBeReadIsSetAsideWithOneLineAndThePileLaid) {
    const std::string pose = " 0 0.08 0 1 0 0 0";
    const std::vector<std::pair<const char*, StoredField>> cases = {
        {"another format", {kFieldFormat + 1, "c" + pose + "\n"}},
        {"cut off mid-line", {kFieldFormat, "c" + pose + "\nc 1 0.08"}},
        {"too few numbers", {kFieldFormat, "c 0 0.08 0 1 0 0\n"}},
        {"not a number", {kFieldFormat, "c 0 zero 0 1 0 0 0\n"}},
        {"not finite", {kFieldFormat, "c nan 0.08 0 1 0 0 0\n"}},
        {"far outside the cabinet", {kFieldFormat, "c 1e30 0.08 0 1 0 0 0\n"}},
        {"not a rotation", {kFieldFormat, "c 0 0.08 0 2 0 0 0\n"}},
        {"unknown prize", {kFieldFormat, "p 42" + pose + "\n"}},
        {"unknown piece", {kFieldFormat, "chip" + pose + "\n"}},
        {"binary noise", {kFieldFormat, std::string("c\0\xff\x01", 4) + "\n"}},
    };
    for (const auto& [what, record] : cases) {
        SCOPED_TRACE(what);
        expect_set_aside(record, "saved field cannot be read");
    }
}

// Piles no cabinet holds (hundreds to thousands of coins at one point, a heap of coins inside
// each other, a coin outside the cabinet) once crashed the game or took gigabytes at every
// start: each is set aside with one line and the pile laid. The fullest fields the limits
// let through are laid as they are.
TEST_F(KeptField, APileNoCabinetHoldsIsSetAsideWithOneLineAndThePileLaid) {
    const std::pair<const char*, StoredField> refused[] = {
        {"500 coins at one point", piles::at_one_point(500)},
        {"1,000 coins at one point", piles::at_one_point(1000)},
        {"2,000 coins at one point", piles::at_one_point(2000)},
        {"5,000 coins at one point", piles::at_one_point(5000)},
        {"20,000 coins at one point", piles::at_one_point(20000)},
        {"a heap of coins inside each other", piles::grid(1000, 0.05f, true)},
        {"two coins at one point", {kFieldFormat, piles::coin(0, 1, 0) + piles::coin(0.01f, 1, 0)}},
        {"a coin beyond the front", {kFieldFormat, piles::coin(0, 0.08f, -12.f)}},
        {"a coin under the tray", {kFieldFormat, piles::coin(0, -5.f, 0)}},
        {"1,500 turned coins a third of a coin apart", piles::grid(1500, 0.34f, true)},
    };
    for (const auto& [what, record] : refused) {
        SCOPED_TRACE(what);
        expect_set_aside(record, "set aside and a fresh pile laid");
    }
    const std::pair<const char*, StoredField> laid[] = {
        {"the fullest field the rule lets through", piles::layers(piles::kFullestLayers)},
    };
    for (const auto& [what, record] : laid) {
        SCOPED_TRACE(what);
        fields.save_field(record);
        testing::internal::CaptureStderr();
        loadMedal();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(coins(), static_cast<std::size_t>(piles::kFullestLayers));
        engine.advance(0.5);
        leave();  // within its trial, by the player's hand: the next entry lays its field
    }
}

// A field is on trial while it is laid and for its first steps: a game that dies of it leaves
// the mark, and the next start sets the field aside instead of dying again, laying the last
// field that played its trial through (or, with none, the pile).
TEST_F(KeptField, AFieldWhoseLayingNeverEndedIsSetAsideAndNeverLaidAgain) {
    const StoredField other = encode_field({{0, {0, 0.08f, 2}, {}}, {0, {1, 0.08f, 2}, {}}, {0, {2, 0.08f, 2}, {}}});
    const auto died_laying = [&](const char* then) {
        fields.save_field(other);
        fields.mark_laying(true);  // the game died within the trial (as a crash would leave it)
        ASSERT_EQ(sqlite3_exec(store.handle(), "DELETE FROM saved_field_aside", nullptr, nullptr, nullptr), SQLITE_OK);
        testing::internal::CaptureStderr();
        loadMedal();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("stopped the game when it was last laid"), std::string::npos) << err;
        EXPECT_NE(err.find(then), std::string::npos) << err;
        EXPECT_EQ(rows("SELECT count(*) FROM saved_field_aside"), 1);
    };
    died_laying("a fresh pile laid");
    EXPECT_EQ(coins(), static_cast<std::size_t>(PusherFieldLayout{}.pile));
    EXPECT_EQ(rows("SELECT count(*) FROM saved_field_laying"), 0);
    EXPECT_FALSE(fields.load_field().has_value());

    const StoredField kept = encode_field({{0, {0, 0.08f, 0}, {}}, {0, {1, 0.08f, 0}, {}}});
    fields.save_field(kept);
    loadMedal();
    EXPECT_EQ(coins(), 2u);
    EXPECT_EQ(rows("SELECT count(*) FROM saved_field_laying"), 1) << "on trial";
    // A look at the kept field while it is on trial (the page's sufia.field) changes nothing.
    const std::int64_t aside = rows("SELECT count(*) FROM saved_field_aside");
    testing::internal::CaptureStderr();
    EXPECT_EQ(fields.peek_field(), kept);
    EXPECT_EQ(fields.peek_field(), kept);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(rows("SELECT count(*) FROM saved_field_aside"), aside);
    EXPECT_EQ(rows("SELECT count(*) FROM saved_field_laying"), 1) << "still on trial";
    for (int step = 0; step < CoinMain::kLayTrialSteps; ++step) engine.step_frame();
    EXPECT_EQ(rows("SELECT count(*) FROM saved_field_laying"), 0) << "played through its trial";
    EXPECT_EQ(fields.kept_field(), kept);

    died_laying("the last field that played through its trial laid");
    EXPECT_EQ(coins(), 2u);
    EXPECT_EQ(fields.load_field(), kept);
}

TEST(FieldText, EveryPoseReadsBackToTheSameFloats) {
    const std::vector<FieldPiece> pieces = {
        {0, {0.1f, 1e-7f, -123.456789f}, from_euler_degrees(33.3f, 271.f, 0.7f)},
        {0, {-0.f, 5.96e-8f, 999.99994f}, Quat{0.70710677f, 0.f, 0.70710677f, 0.f}},
        {7, {3.14159274f, 0.4500001f, -2.9999998f}, from_euler_degrees(89.99f, 0, 180.f)},
        {1, {}, {}},
    };
    std::string why;
    const auto back = decode_field(encode_field(pieces), why);
    ASSERT_TRUE(back.has_value()) << why;
    EXPECT_EQ(*back, pieces);
    EXPECT_EQ(decode_field(encode_field({}), why)->size(), 0u) << "an empty field is a field";
}

TEST_F(KeptField, TheBankIsWrittenAsItChangesAFewTimesASecondAndAlwaysTheLatestValue) {
    loadMedal();
    ASSERT_EQ(store.get("Coins"), 100);
    const std::int64_t gap_frames = CoinMain::kBankSaveGapUs * engine.frame_rate() / 1'000'000;
    // Writes of the integers' table (the bank), seen by the connection itself; the field's
    // own writes every few seconds go to another table.
    int bank_writes = 0;
    sqlite3_update_hook(
        store.handle(),
        [](void* n, int, const char*, const char* table, sqlite3_int64) {
            if (std::string_view(table) == "stored_integers") ++*static_cast<int*>(n);
        },
        &bank_writes);
    auto writes = [&] { return bank_writes; };
    const int idle_from = writes();
    engine.advance(2.0);
    EXPECT_EQ(writes(), idle_from) << "an unchanged bank is not written";

    // A coin a frame for three seconds: the save never lags more than one gap behind.
    std::vector<int> bank_at;  // by frame of this stretch
    const int from = writes();
    for (int f = 0; f < 180; ++f) {
        field->addCoinScore(1);
        bank_at.push_back(field->CoinScore);
        engine.step_frame();
        const int lag_frame = std::max(0, f - static_cast<int>(gap_frames) - 1);
        EXPECT_GE(store.get("Coins"), bank_at[static_cast<std::size_t>(lag_frame)]) << "frame " << f;
    }
    EXPECT_LE(writes() - from, 3 * 1'000'000 / CoinMain::kBankSaveGapUs + 1) << "coalesced";
    EXPECT_GE(writes() - from, 3 * 1'000'000 / CoinMain::kBankSaveGapUs - 1);
    engine.advance(static_cast<double>(CoinMain::kBankSaveGapUs) / 1e6 + 0.05);
    EXPECT_EQ(store.get("Coins"), field->CoinScore) << "the last value lands once the bank rests";
    sqlite3_update_hook(store.handle(), nullptr, nullptr);
}

TEST_F(KeptField, TheFieldIsWrittenEveryFewSecondsOfPlaySoAKilledProcessKeepsARecentOne) {
    loadMedal();
    const auto gap_frames = static_cast<int>(CoinMain::kFieldSaveGapUs * engine.frame_rate() / 1'000'000);
    // Frames until the stored field changes, with the coins on the field at that frame.
    const auto next_write = [&](std::size_t& coins_then) {
        const std::optional<StoredField> was = fields.load_field();
        for (int f = 1; f <= 2 * gap_frames; ++f) {
            engine.step_frame();
            if (fields.load_field() != was) {
                coins_then = coins();
                return f;
            }
        }
        return -1;
    };
    // Coins taken by hand and a coin banked stand for play; no way out is taken (the
    // process just dies), yet the store holds that field and that bank.
    auto all = find_all_with_tag("COIN");
    for (std::size_t i = 0; i < 5; ++i) destroy(all[i]);
    field->addCoinScore(7);
    std::size_t coins_then = 0;
    const int first = next_write(coins_then);
    EXPECT_NEAR(first, gap_frames, 2) << "the first write comes a gap after the entry";
    std::string why;
    auto kept = decode_field(*fields.load_field(), why);
    ASSERT_TRUE(kept.has_value()) << why;
    EXPECT_EQ(kept->size(), coins_then);
    EXPECT_EQ(store.get("Coins"), field->CoinScore) << "with the bank it belongs to";
    for (int round = 0; round < 2; ++round) {  // and again each gap, always the latest
        destroy(find_all_with_tag("COIN")[0]);
        EXPECT_NEAR(next_write(coins_then), gap_frames, 1) << "round " << round;
        kept = decode_field(*fields.load_field(), why);
        ASSERT_TRUE(kept.has_value()) << why;
        EXPECT_EQ(kept->size(), coins_then) << "round " << round;
    }
}

// Coins still owed to the field are kept with the bank and paid out at the next start of the
// medal stage (once lost at every exit); the time stage starts with nothing owed.
TEST_F(KeptField, CoinsOwedAtExitArePaidOutAtTheNextStart) {
    loadMedal();
    EXPECT_EQ(field->CoinPay, 0) << "a save from before owed coins were kept owes none";
    field->CoinPay = 40;  // as a chain's flight leaves it
    engine.step_frame();
    leave();
    const int owed = store.get("CoinsOwed", -1);
    EXPECT_GT(owed, 30) << "what was owed when the stage was left";
    EXPECT_LE(owed, 40);

    log.clear();
    loadMedal();
    EXPECT_EQ(field->CoinPay, owed);
    ASSERT_TRUE(step_until(10.0, [&] { return field->CoinPay == 0 && !field->payMode; }));
    EXPECT_EQ(coins_spawned(), static_cast<std::size_t>(owed)) << "each owed coin dropped once";
    const std::int64_t written = field->fieldSavedAt();
    ASSERT_TRUE(step_until(4.0, [&] { return field->fieldSavedAt() > written; }));
    expect_every_coin_kept();

    loadTime();
    store.set("CoinsOwed", 50);
    loadTime();
    EXPECT_EQ(field->CoinPay, 0) << "the time stage starts with nothing owed";
    store.set("CoinsOwed", -7);
    loadMedal();
    EXPECT_EQ(field->CoinPay, 0) << "a value below 0 owes nothing";
}

// A process killed at any moment keeps what is owed: the save holds, beside the field it last
// wrote, the coins owed now and those dropped since that field was captured (not in it).
TEST_F(KeptField, AKilledProcessKeepsTheCoinsOwedAndThoseDroppedSinceTheFieldWasWritten) {
    loadMedal();
    field->CoinPay = 30;
    engine.step_frame();
    const std::int64_t entry = field->fieldSavedAt();
    engine.advance(1.0);
    EXPECT_LT(field->CoinPay, 30) << "the payout is dropping them";
    EXPECT_EQ(store.get("CoinsOwed", -1), 30) << "none of the dropped ones is in a saved field yet";
    ASSERT_TRUE(step_until(4.0, [&] { return field->fieldSavedAt() > entry; }));
    expect_every_coin_kept();
}

}  // namespace
}  // namespace sufia::boardtest
