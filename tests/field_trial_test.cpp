// A field laid at entry is on trial for its first steps: one that plays them through is kept to
// fall back on; one whose trial never ends (a game killed, or dead of it, at any step of it) or
// that throws a piece out of the cabinet is set aside, and the last field that passed a trial
// is laid in its place, not a fresh pile.

#include <gtest/gtest.h>

#include <csignal>

#include "field/FieldSnapshot.h"
#include "runtime/store/FieldSnapshotStore.h"
#include "tests/support/GameOnDisk.h"

namespace sufia {
namespace {

using namespace disk;

std::size_t coins_on_field() { return find_all_with_tag("COIN").size(); }

StoredField coins_in_a_row(int n) {
    std::vector<FieldPiece> pieces;
    for (int i = 0; i < n; ++i) pieces.push_back({0, {-3.f + 0.5f * static_cast<float>(i), 0.08f, -1.f}, {}});
    return encode_field(pieces);
}

// A save whose field A passed its trial, and whose stored field is now B (left by a later play).
void passed_then_stored(const fs::path& dir, const StoredField& a, const StoredField& b) {
    auto game = game_on(dir);
    game->field_store().save_field(a);
    CoinMain* field = enter_medal(*game);
    ASSERT_TRUE(field && field->onTrial());
    for (int s = 0; s < CoinMain::kLayTrialSteps; ++s) game->engine().step_frame();
    ASSERT_FALSE(field->onTrial());
    ASSERT_EQ(game->field_store().kept_field(), a);
    game->field_store().save_field(b);
}

TEST(FieldTrial, AKillAtAnyStepOfALaysTrialKeepsThePreviousField) {
    const fs::path dir = fresh_folder("kill-in-trial");
    const StoredField a = coins_in_a_row(5), b = coins_in_a_row(9);
    passed_then_stored(dir, a, b);
    // Every 0.1 s of the trial (six steps), the game is killed; the next start lays A.
    for (int step = 0; step < CoinMain::kLayTrialSteps; step += 6) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        int status = 0;
        in_child(
            [&] {
                auto game = game_on(dir);
                CoinMain* field = enter_medal(*game);
                if (!field || !field->onTrial() || coins_on_field() != 9) return 3;
                for (int s = 1; s < step; ++s) game->engine().step_frame();
                std::raise(SIGKILL);
                return 4;
            },
            status);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        testing::internal::CaptureStderr();
        auto game = game_on(dir);
        enter_medal(*game);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(coins_on_field(), 5u) << "the field that passed its trial";
        EXPECT_EQ(count_lines(err), 1) << err;
        EXPECT_NE(err.find("the last field that played through its trial laid"), std::string::npos) << err;
        EXPECT_EQ(game->field_store().kept_field(), a);
        game->field_store().save_field(b);  // the next round starts as this one did
        game->field_store().mark_laying(false);
    }
}

TEST(FieldTrial, AFieldThatThrowsAPieceOutDuringItsTrialIsSetAsideAndTheKeptOneStays) {
    const fs::path dir = fresh_folder("thrown-out");
    const StoredField a = coins_in_a_row(5), b = coins_in_a_row(9);
    passed_then_stored(dir, a, b);
    {
        auto game = game_on(dir);
        CoinMain* field = enter_medal(*game);
        ASSERT_TRUE(field && field->onTrial());
        testing::internal::CaptureStderr();
        for (int s = 0; s < 30; ++s) game->engine().step_frame();
        find_all_with_tag("COIN")[0].set_position({0.f, 1.f, -40.f});  // as a throw past the front would
        game->engine().step_frame();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count_lines(err), 1) << err;
        EXPECT_NE(err.find("threw a piece out of the cabinet"), std::string::npos) << err;
        EXPECT_FALSE(field->onTrial());
        EXPECT_EQ(game->field_store().kept_field(), a) << "the kept field stays";
        EXPECT_NE(game->field_store().load_field(), b) << "B is set aside";
    }
    // The game was killed before it saved again: the next start lays A without a word.
    testing::internal::CaptureStderr();
    auto game = game_on(dir);
    enter_medal(*game);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(coins_on_field(), 5u);
}

// A kept field is never set aside for a trial's mark: laying is deterministic, so one that
// played its trial through does so again; a kill in its own trial lays it once more.
TEST(FieldTrial, AKillInTheTrialOfTheKeptFieldItselfLaysItAgain) {
    const fs::path dir = fresh_folder("kept-killed");
    const StoredField a = coins_in_a_row(5);
    passed_then_stored(dir, a, a);
    int status = 0;
    in_child(
        [&] {
            auto game = game_on(dir);
            enter_medal(*game);
            for (int s = 0; s < 30; ++s) game->engine().step_frame();
            std::raise(SIGKILL);
            return 4;
        },
        status);
    ASSERT_TRUE(WIFSIGNALED(status));
    testing::internal::CaptureStderr();
    auto game = game_on(dir);
    enter_medal(*game);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(coins_on_field(), 5u) << err;
}

}  // namespace
}  // namespace sufia
