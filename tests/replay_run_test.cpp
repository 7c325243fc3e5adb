// One replay core: a time stage played by the bot is re-run at once and a slice at a time,
// and each reaches the report with the score and state the play claimed; a claim that its
// replay does not bear out, or a replay that cannot be played, gets the verdict that says so.

#include <gtest/gtest.h>

#include <sstream>

#include "app/session/ReplayRun.h"
#include "runtime/config/Config.h"
#include "runtime/services/LocalGameServices.h"
#include "tests/support/BotPlays.h"

namespace sufia::sim {
namespace {

const Config& no_settings() {
    static const Config config = load_config("/nonexistent-settings-file-for-tests");
    return config;
}

std::string text_of(const Replay& run) {
    std::ostringstream text;
    write_replay(text, run);
    return text.str();
}

// Which verdict a claim gets, and a few words of its reason.
struct Expect {
    const char* what;
    Claim claim;
    Verdict verdict;
    std::string why;
};

void expect_judged(const Expect& e, const Judgement& j) {
    EXPECT_EQ(j.verdict, e.verdict) << e.what << ": " << j.why;
    EXPECT_NE(j.why.find(e.why), std::string::npos) << e.what << ": " << j.why;
}

TEST(ReplayRun, AtOnceAndInSlicesOfAnySizeAPlayReachesTheScoreAndStateItReported) {
    Replay play = new_run("time", 17, 600);
    nlohmann::ordered_json summary;
    ASSERT_EQ(play_by_bot(play, "sensible", summary), std::nullopt);
    ASSERT_TRUE(summary["reported_hash"].is_string());
    const Claim real{kRulesVersion, summary["time_score"].get<std::int64_t>(),
                     summary["reported_hash"].get<std::string>(), std::nullopt};

    ReplayRun at_once(play, no_settings());
    at_once.run_to_end();
    // Slices of 1, 7 and 600 frames in turn, every boundary somewhere else, each in the run's
    // own game-wide values as the background checks play it.
    ReplayRun sliced(play, no_settings(), ReplayRun::Beside::AnotherGame);
    const int sizes[] = {1, 7, 600};
    int slices = 0;
    while (!sliced.step(sizes[slices % 3])) ASSERT_LT(++slices, 100'000);
    ASSERT_GT(slices, 3);

    Claim richer = real, other_state = real, other_rules = real;
    richer.score += 1;
    other_state.state_hash = "0123456789abcdef";
    other_rules.rules_version = kRulesVersion + 1;
    const Expect claims[] = {
        {"the play's own claim", real, Verdict::Verified, "score "},
        {"a score raised by one", richer, Verdict::Rejected, "ends at " + std::to_string(real.score) + ", not"},
        {"another state", other_state, Verdict::Rejected, "ends in state"},
        {"another rules version", other_rules, Verdict::OtherRules, "played under rules version"},
    };
    for (const ReplayRun* run : {&at_once, &sliced}) {
        SCOPED_TRACE(run == &at_once ? "at once" : "in slices");
        ASSERT_TRUE(run->over());
        ASSERT_TRUE(run->reported().has_value()) << run->error();
        EXPECT_EQ(run->reported()->score, real.score);
        EXPECT_EQ(run->reported()->state_hash, real.state_hash);
        for (const Expect& e : claims) expect_judged(e, run->judge(e.claim));
    }

    // The replay itself changed: half its moves gone, cut short, not a time stage; the whole
    // judgement on a run of its own, as the verifier and the server's re-runs make it.
    Replay halved = play;
    halved.inputs.erase(halved.inputs.begin(), halved.inputs.begin() + static_cast<long>(halved.inputs.size() / 2));
    Replay medal = play;
    medal.stage = "medal";
    const std::string text = text_of(play);
    struct Changed {
        const char* what;
        std::string replay;
        Verdict verdict;
        const char* why;
    } const changed[] = {
        {"half its moves gone", text_of(halved), Verdict::Rejected, "the replay ends"},
        {"cut short", text.substr(0, text.size() / 2), Verdict::Rejected, "the replay is unreadable"},
        {"not a time stage", text_of(medal), Verdict::Rejected, "not a time-stage replay"},
    };
    for (const Changed& c : changed)
        expect_judged({c.what, real, c.verdict, c.why}, judge_replay(real, c.replay, no_settings()));
}

// What is judged before any frame is played costs no re-run.
TEST(ReplayRun, WhatCannotBeReplayedIsJudgedBeforeItIsPlayed) {
    const std::string replay = text_of(new_run("time", 3, 5));
    const Claim fair{kRulesVersion, 0, "00", std::nullopt};
    Claim old = fair, daily = fair;
    old.rules_version = kRulesVersion - 1;
    daily.day = "2099-01-01";
    const Expect cases[] = {
        {"older rules", old, Verdict::OtherRules,
         "rules version " + std::to_string(kRulesVersion - 1) + ", this game has"},
        {"a daily of a day to come", daily, Verdict::Rejected, "has not come"},
    };
    for (const Expect& e : cases) {
        Replay run;
        const auto early = judge_before_run(e.claim, replay, run);
        ASSERT_TRUE(early.has_value()) << e.what;
        expect_judged(e, *early);
    }
    Replay run;
    EXPECT_FALSE(judge_before_run(fair, replay, run).has_value()) << "a fair claim is played";
    EXPECT_EQ(run.seed, 3u);
    const Judgement big = judge_too_large();
    EXPECT_EQ(big.verdict, Verdict::Rejected);
    EXPECT_NE(big.why.find("too large"), std::string::npos) << big.why;

    // A replay that ends before the report is never verified, whatever it claims.
    ReplayRun short_run(new_run("time", 3, 5), no_settings());
    short_run.run_to_end();
    expect_judged({"no report", fair, Verdict::Rejected, "never reaches a result"}, short_run.judge(fair));
}

}  // namespace
}  // namespace sufia::sim
