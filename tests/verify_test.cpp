// Scores proven by replay: a result keeps its replay in the database, the verifier re-runs it
// and marks it, and only a replay that re-runs to the same score and state counts as verified.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <sstream>

#include "app/sim/Bot.h"
#include "app/sim/Daily.h"
#include "app/sim/Verify.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/store/SqliteStore.h"
#include "tests/support/BotPlays.h"

namespace sufia::sim {
namespace {

TEST(ScoreReplays, EachResultKeepsItsReplayAndTheDailyTableTheDaysBest) {
    std::int64_t now = 1000;
    // The clock is passed in and moves on by one at each reading (1000, 1001, ...), so the times
    // do not depend on the real one.
    LocalGameServices s(Database::memory(), "ana", "board", [&now] { return now++; });
    s.initialise({});
    s.activate();
    s.sign_in({});
    std::optional<RunRecord> next = RunRecord{"replay A", kRulesVersion, "00000000000000aa", "", ""};
    // The source captures `next` by reference: whatever it holds when report_score is called is
    // the run kept with that score, so it has to be set before each report.
    s.set_run_source([&] { return next; });
    s.report_score(500, "board", {});
    next = RunRecord{"day 1", kRulesVersion, "01", "2026-12-24", ""};
    s.report_score(300, "board", {});
    next = RunRecord{"day 2", kRulesVersion, "02", "2026-12-24", ""};
    s.report_score(700, "board", {});
    next = RunRecord{"day 3", kRulesVersion, "03", "2026-12-24", ""};
    s.report_score(650, "board", {});  // lower: the day's best stays
    next = RunRecord{"other day", kRulesVersion, "04", "2026-12-25", ""};
    s.report_score(10, "board", {});

    // An empty day sends a result to the board's own table, a date sends it to that day's. So the
    // board shows 500 although 700 was reported for a day.
    const auto time_rows = s.best("board");
    ASSERT_EQ(time_rows.size(), 1u);  // daily plays stay off the time stage's table
    EXPECT_EQ(time_rows[0].score, 500);
    const auto day = s.best_daily("2026-12-24");
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].score, 700);
    EXPECT_EQ(s.best_daily("2026-12-25").size(), 1u);

    const auto stored = s.replays();
    // Five reports leave three replays: 500 for the board, 700 for the 24th, which displaced 300
    // and outlasted 650, and 10 for the 25th.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].replay, "replay A");
    EXPECT_EQ(stored[0].score, 500);
    const auto best_day = std::find_if(stored.begin(), stored.end(), [](auto& r) { return r.score == 700; });
    ASSERT_NE(best_day, stored.end());
    EXPECT_EQ(best_day->replay, "day 2");
    EXPECT_EQ(best_day->verdict, "unchecked");

    // Only a verified verdict shows; a new best of the day is unchecked again.
    EXPECT_FALSE(time_rows[0].verified);
    ASSERT_TRUE(s.set_verdict(stored[0].id, "verified"));
    ASSERT_TRUE(s.set_verdict(best_day->id, "verified"));
    // `time_rows` and `day` are copies taken before the verdicts, so the tables are read again to
    // see the mark.
    EXPECT_TRUE(s.best("board")[0].verified);
    EXPECT_TRUE(s.best_daily("2026-12-24")[0].verified);
    next = RunRecord{"day 4", kRulesVersion, "05", "2026-12-24", ""};
    // 900 takes the place of 700 as the day's best, and the verdict given to the old replay must
    // not carry over to the new one.
    s.report_score(900, "board", {});
    EXPECT_EQ(s.best_daily("2026-12-24")[0].score, 900);
    EXPECT_FALSE(s.best_daily("2026-12-24")[0].verified);
    // A rejection takes the mark away, but the row itself is still listed.
    ASSERT_TRUE(s.set_verdict(stored[0].id, "rejected"));
    EXPECT_FALSE(s.best("board")[0].verified);
}

// A daily result claims a day and that day's seed: a date that has come, and a replay that
// plays its seed. A forged row (a plain play stored as a daily one, a day to come, no date at
// all) is rejected by the verifier without a re-run; a replay over the size a replay file may
// have is rejected unread.
TEST(ScoreReplays, ADailyResultMustPlayTheSeedOfItsOwnDayAndThatDayMustHaveCome) {
    const std::string today = utc_day(std::time(nullptr));
    struct Claim {
        const char* what;
        std::string day;
        std::uint64_t seed;
        const char* fault;  // "" when the claim holds
    } const claims[] = {
        {"the day's own seed", "2026-12-24", daily_seed("2026-12-24"), ""},
        {"today", today, daily_seed(today), ""},
        {"another day's seed", "2026-12-24", daily_seed("2026-12-25"), "does not play the seed of 2026-12-24"},
        {"a plain seed", today, 17, "does not play the seed"},
        {"a day to come", "2099-01-01", daily_seed("2099-01-01"), "has not come"},
        {"no date", "tomorrow", daily_seed("tomorrow"), "is no date"},
        {"a month that is none", "2026-13-01", daily_seed("2026-13-01"), "is no date"},
    };
    for (const Claim& c : claims) {
        SCOPED_TRACE(c.what);
        const std::string fault = daily_claim_fault(c.day, c.seed, today);
        if (*c.fault == '\0') {
            EXPECT_EQ(fault, "");
        } else {
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        }
    }

    // Forged rows in a real save, through the verifier itself.
    const auto dir = std::filesystem::temp_directory_path() / ("sufia-verify-daily-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    Replay plain = new_run("time", 17, 600);
    std::ostringstream text;
    write_replay(text, plain);
    {
        SqliteStore store = SqliteStore::open(dir / "progress.db");
        LocalGameServices s(store.database(), "ana", "sufia.time_stage");
        s.initialise({});
        s.activate();
        s.sign_in({});
        std::optional<RunRecord> next;
        s.set_run_source([&] { return next; });
        for (const std::string& day : {today, std::string("2099-01-01")}) {
            next = RunRecord{text.str(), kRulesVersion, "0000000000000001", day, ""};
            s.report_score(5000, "sufia.time_stage", {});
        }
        next = RunRecord{std::string(kMaxReplayBytes + 1, '#'), kRulesVersion, "0000000000000001", "", ""};
        s.report_score(6000, "sufia.time_stage", {});
    }
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run_verify(dir.string(), "/nonexistent-settings-file-for-tests"), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("does not play the seed of " + today), std::string::npos) << out;
    EXPECT_NE(out.find("2099-01-01 has not come"), std::string::npos) << out;
    EXPECT_NE(out.find("rejected score 6000 (time board, replay 3): the replay is too large to re-run (over 32 MiB)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("0 verified, 3 not"), std::string::npos) << out;
    SqliteStore store = SqliteStore::open(dir / "progress.db");
    LocalGameServices s(store.database(), "", "");
    for (const std::int64_t id : s.replay_ids()) {
        bool too_large = false;
        const auto r = s.replay(id, std::size_t{1} << 40, too_large);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->verdict, "rejected");
    }
    std::filesystem::remove_all(dir);
}

TEST(ScoreReplays, TheDailySeedComesFromTheUtcDate) {
    EXPECT_EQ(utc_day(0), "1970-01-01");
    // 1798070400 is exactly 20811 days of 86400 seconds, so one second less already belongs to the
    // day before.
    EXPECT_EQ(utc_day(1798070400), "2026-12-24");  // midnight UTC
    EXPECT_EQ(utc_day(1798070400 - 1), "2026-12-23");
    EXPECT_EQ(daily_seed("2026-12-24"), daily_seed("2026-12-24"));
    EXPECT_NE(daily_seed("2026-12-24"), daily_seed("2026-12-25"));
    // The value is pinned because daily replays are judged against daily_seed: another derivation
    // would make those already stored fail their own day.
    EXPECT_EQ(daily_seed("2026-12-24"), 0x6c43d6af0a464fcdull);  // as the README documents it
}

}  // namespace
}  // namespace sufia::sim
