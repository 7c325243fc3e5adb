// A field is always one the pusher can hold: whatever a save brings is either refused or laid
// and played with every coin kept in the cabinet and accounted for, and what play captures
// is a field the loader takes, with nothing left out but what has left the cabinet.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/sim/Headless.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "field/FieldSnapshot.h"
#include "scenes/PusherField.h"
#include "tests/support/BotPlays.h"
#include "tests/support/FieldPiles.h"

namespace sufia::sim {
namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The medal stage laid on `field`, played 8 s with no input: no coin lost, none unaccounted,
// no invariant broken.
void expect_held(const StoredField& field, const std::string& what) {
    SCOPED_TRACE(what);
    Replay r = new_run("medal", 1, 8);
    r.field = field;
    nlohmann::ordered_json j;
    testing::internal::CaptureStderr();
    ASSERT_EQ(play_by_bot(r, "", j), std::nullopt);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("threw a piece out"), std::string::npos) << err;
    EXPECT_EQ(j["coins_lost"].get<long>(), 0) << j["invariant_violations"].dump();
    const long unaccounted = j["coins_spawned"].get<long>() - j["coins_banked"].get<long>() -
                             j["coins_removed"].get<long>() - j["coins_on_field"].get<long>();
    EXPECT_EQ(unaccounted, 0);
    EXPECT_EQ(j["invariant_violation_count"].get<long>(), 0) << j["invariant_violations"].dump();
}

TEST(FieldHold, EveryFieldOfTheFuzzCorpusIsRefusedOrLaidWithNoCoinLostOrUnaccounted) {
    const std::filesystem::path corpus = std::filesystem::path(SUFIA_SOURCE_DIR) / "fuzz" / "corpus" / "field";
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(corpus)) {
        ++files;
        expect_held({kFieldFormat, read_file(e.path())}, e.path().filename().string());
    }
    EXPECT_GE(files, 10);
    // And the fullest fields the rule lets through.
    expect_held(piles::layers(piles::kFullestLayers), "the fullest field the rule lets through");
}

// The rule as the loader reads it, on the stage's own cabinet.
TEST(FieldHold, TheRuleRefusesPiecesInsideTheCabinetsSolidsAndStacksTallerThanItHolds) {
    const FieldLimits limits = stage_field_limits(PusherFieldLayout{});
    std::string why;
    const std::pair<const char*, std::string> refused[] = {
        // The stage turns the field half round: the pusher lies at positive z.
        {"inside the drawn-back pusher", piles::coin(0, 0.2f, 5.f)},
        {"inside the plate above the pusher", piles::coin(0, 1.5f, 5.f)},
        {"inside the floor", piles::coin(0, -0.3f, 0)},
        {"inside a block beside the floor", piles::coin(4.f, 1.f, 5.f)},
    };
    for (const auto& [what, line] : refused) {
        EXPECT_FALSE(decode_field({kFieldFormat, line}, why, limits).has_value()) << what;
        EXPECT_NE(why.find("inside the cabinet's walls or pusher"), std::string::npos) << what << ": " << why;
    }
    EXPECT_FALSE(decode_field({kFieldFormat, piles::coin(-4.5f, 2.f, 0)}, why, limits).has_value());
    EXPECT_NE(why.find("outside the cabinet"), std::string::npos) << "reaching past a wall: " << why;
    // A coin resting on the floor, pressed into it a little, and one pressed against the pusher.
    EXPECT_TRUE(decode_field({kFieldFormat, piles::coin(0, 0.06f, 0) + piles::coin(1, 0.08f, 2.1f)}, why, limits)) << why;
    std::string stack;
    for (int k = 0; k <= limits.column_most; ++k)
        stack += piles::coin(0.5f, 0.08f + 0.17f * static_cast<float>(k), -1.f);
    EXPECT_FALSE(decode_field({kFieldFormat, stack}, why, limits).has_value());
    EXPECT_NE(why.find("tops a stack of 15"), std::string::npos) << why;
    EXPECT_NE(why.find("line 15"), std::string::npos) << "the highest coin: " << why;
}

// What the capture leaves out: what has left the cabinet (gone), and the coins that break the
// rule (owed back), prize pieces kept before coins.
TEST(FieldHold, AFittedFieldKeepsTheRuleAndOwesBackTheCoinsItLeavesOut) {
    const FieldLimits limits = stage_field_limits(PusherFieldLayout{});
    std::vector<FieldPiece> pieces;
    for (int k = 0; k < 17; ++k) pieces.push_back({0, {0.5f, 0.08f + 0.17f * static_cast<float>(k), -1.f}, {}});
    pieces.push_back({7, {0.5f, 3.f, -1.f}, {}});    // a prize piece atop the stack
    pieces.push_back({0, {0.f, 0.08f, -40.f}, {}});  // left the cabinet
    pieces.push_back({0, {2.f, 0.2f, 5.f}, {}});     // pressed into the pusher
    pieces.push_back({0, {-2.f, 0.08f, 0.f}, {}});
    pieces.push_back({0, {-2.f, 0.09f, 0.f}, {}});  // inside the one before
    const FieldCapture fit = fit_field(pieces, limits);
    EXPECT_EQ(field_fault(fit.pieces, limits), std::nullopt);
    EXPECT_EQ(fit.coins_owed, 4 + 1 + 1) << "four off the stack, the one in the pusher, one of the two";
    EXPECT_EQ(fit.pieces.size(), pieces.size() - 7);
    EXPECT_EQ(std::count_if(fit.pieces.begin(), fit.pieces.end(), [](const FieldPiece& p) { return p.prize == 7; }), 1);
    std::string why;
    EXPECT_TRUE(decode_field(encode_field(fit.pieces), why, limits).has_value()) << why;
}

// Play's own fields (a medal play through a fever, whose spurt heaps the coins high) are
// fields the loader takes, captured every second: the capture leaves nothing out but what has
// left the cabinet and, at the spurt's peak, a few coins off the top of a heap, owed back.
TEST(FieldHold, WhatPlayCapturesIsAFieldTheLoaderTakes) {
    Replay r = new_run("medal", 34, 125);
    auto bot = make_bot("sensible", r.seed);
    long captures = 0, pieces = 0, owed = 0, refused = 0;
    std::string first_why;
    const FieldLimits limits = stage_field_limits(PusherFieldLayout{});
    nlohmann::ordered_json j;
    ASSERT_EQ(play(r, bot.get(), "/nonexistent-settings-file-for-tests", j, nullptr,
                   [&](Engine& engine) {
                       if (engine.frame() % 60 != 0) return;
                       ++captures;
                       const FieldCapture fit = capture_fit_field(limits);
                       pieces += static_cast<long>(fit.pieces.size());
                       owed += fit.coins_owed;
                       std::string why;
                       if (!decode_field(encode_field(fit.pieces), why, limits)) {
                           if (first_why.empty()) first_why = why;
                           ++refused;
                       }
                   }),
              std::nullopt);
    EXPECT_GT(j["fevers"].get<long>(), 0) << "a fever's spurt in the play";
    EXPECT_GE(captures, 120);
    EXPECT_EQ(refused, 0) << first_why;
    EXPECT_LT(owed * 200, pieces) << owed << " coins owed back of " << pieces << " captured";
}

}  // namespace
}  // namespace sufia::sim
