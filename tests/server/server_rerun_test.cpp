// The worker and its re-run child speak through plain values: the claim goes out as one
// argument, the game's verdict comes back on one line, and a line that is not the game's
// verdict is never written as one.

#include <gtest/gtest.h>

#include <string>

#include "server/Rerun.h"

namespace sufia::server {
namespace {

TEST(ServerRerun, TheClaimAndTheVerdictReadBackAndAnythingElseIsRefused) {
    const Claim claim{rules_version(), 2663, "00ab"};
    const std::string arg = claim_argument(claim);
    ASSERT_EQ(arg.rfind("--claim=", 0), 0u);
    const auto back = read_claim(arg.substr(8));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rules_version, claim.rules_version);
    EXPECT_EQ(back->score, claim.score);
    EXPECT_EQ(back->state_hash, claim.state_hash);
    for (const char* bad : {"", "4", "4:12", "x:1:ab", "4:1x:ab", ":1:ab"}) EXPECT_FALSE(read_claim(bad)) << bad;

    Verdict reached{"rejected", "the replay ends at 5, not 6", 5, "0f"};
    for (const Verdict& v : {reached, rejected("the re-run failed 5 times")}) {
        const auto read = read_answer(answer_line(v));
        ASSERT_TRUE(read.has_value()) << answer_line(v);
        EXPECT_EQ(read->status, v.status);
        EXPECT_EQ(read->why, v.why);
        EXPECT_EQ(read->score, v.score);
        EXPECT_EQ(read->state_hash, v.state_hash);
    }
    for (const char* bad :
         {"", "not json", "[]", R"({"status": "accepted", "why": "no such word"})", R"({"status": "verified"})",
          R"({"status": "verified", "why": "x", "score": "5"})", R"({"status": "verified", "why": "x", "score": 5})"})
        EXPECT_FALSE(read_answer(bad)) << bad;
}

// The game's verdict, through the server's link, on replays that need no long re-run.
TEST(ServerRerun, TheChildJudgesAsTheGameDoes) {
    const std::string short_time = "sufia-replay 1\nstage time\nseed 3\nseconds 2\nend\n";
    // Each claims score 1 in state "ab"; only the rules it names differ.
    struct Case {
        const char* what;
        int rules;
        std::string replay;
        const char* status;
        const char* why;
    } const cases[] = {
        {"other rules", rules_version() + 1, short_time, "other-rules", "played under rules version"},
        {"unreadable", rules_version(), "sufia-replay 1\nstage time\n", "rejected", "unreadable"},
        {"ends before its report", rules_version(), short_time, "rejected", "never reaches a result"},
    };
    for (const Case& c : cases) {
        const Verdict v = judge(Claim{c.rules, 1, "ab"}, c.replay);
        EXPECT_EQ(v.status, c.status) << c.what << ": " << v.why;
        EXPECT_NE(v.why.find(c.why), std::string::npos) << c.what << ": " << v.why;
        EXPECT_FALSE(v.score.has_value()) << c.what;
    }
    EXPECT_NE(too_large(1u << 20).why.find("over 1 MiB"), std::string::npos);
}

}  // namespace
}  // namespace sufia::server
