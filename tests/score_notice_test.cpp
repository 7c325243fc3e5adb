// The time stage's score reaches the local leaderboard however the stage was entered: the
// host signs the player in at start-up, not only the title; and the time-up board says so
// when the leaderboard did not take the score.

#include <gtest/gtest.h>

#include "frontend/GameCenterManager.h"
#include "runtime/services/LocalGameServices.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {
namespace {

struct ScoreNoticeTest : StageFixture {
    void play_to_the_result() {
        loadTime();
        engine.advance(3.0);
        ASSERT_TRUE(step_until(301.0, [&] { return b->EndFlag; }));
        ASSERT_TRUE(step_until(10.0, [&] { return b->TimeUpset.active(); }));
        engine.step_frame();
    }
};

TEST_F(ScoreNoticeTest, TheResultBoardSaysWhenTheScoreWasNotRecorded) {
    const struct {
        const char* what;
        bool sign_in;
        bool recorded;
    } cases[] = {{"signed in", true, true}, {"nobody signed in", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalGameServices services_here{store.database(), "Tester", "sufia.time_stage"};
        engine.set_game_services(&services_here);
        if (c.sign_in) GameCenterManager::connect();
        const std::size_t before = services_here.best("sufia.time_stage").size();
        play_to_the_result();
        EXPECT_EQ(services_here.best("sufia.time_stage").size(), before + (c.recorded ? 1u : 0u));
        EXPECT_EQ(find_object("ScoreNotRecorded").active(), !c.recorded);
        EXPECT_EQ(find_object("TimeUpNote").active(), c.recorded);
        engine.set_game_services(&services);
        b->MenuJump();
        ASSERT_TRUE(step_until(2.0, [&] { return engine.scene_name() == "TopMenu"; }));
    }
}

}  // namespace
}  // namespace sufia::boardtest
