// The boards' ranks, on both databases, against a ranking worked out by hand: verified
// results enter through the service's own lease and verdict, scores spread over many
// buckets with ties among them, and players who improve (or do not) on their entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "server/Rerun.h"
#include "server/Service.h"
#include "tests/server/Harness.h"

namespace sufia::server::test {
namespace {

class ServerRanks : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerRanks, TopAroundAndResultRanksMatchTheBoardSortedByHand) {
    TempDir dir;
    std::unique_ptr<PgCluster> pg;
    if (GetParam() == "postgresql") pg = std::make_unique<PgCluster>();
    Pool pool(parse_db_target(pg ? pg->url() : "", dir.path), 4);
    Service service(pool);
    service.migrate();

    const std::string board = "daily-2026-12-24";
    std::mt19937 rng(7);
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> best;  // player -> (score, result)
    std::map<std::int64_t, std::int64_t> player_of;
    // 60 players, 150 verified results: a few scores shared by many (ties), the rest spread
    // over 0-3000 (many buckets of 64), and every player posting up to four times.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(service.create_player("hash" + std::to_string(i), 1000 + i), i + 1);
    for (int i = 0; i < 150; ++i) {
        const std::int64_t player = i % 60 + 1;
        const std::int64_t score = i % 5 == 0 ? 1280 : static_cast<std::int64_t>(rng() % 3000);
        NewResult r;
        r.player = player;
        r.board = board;
        r.seed = daily_seed("2026-12-24");
        r.rules_version = rules_version();
        r.score = score;
        // Each a play of its own: one day's play ends in one state, and is ranked once.
        r.state_hash = "ab" + std::to_string(i);
        r.replay = short_replay(r.seed) + std::to_string(i);
        const SubmitOutcome out = service.submit(r, 1000 + i);
        ASSERT_EQ(out.kind, Submitted::Accepted);
        const auto job = service.lease(2000 + i, 60);
        ASSERT_TRUE(job);
        ASSERT_EQ(job->result_id, out.result_id);
        ASSERT_TRUE(service.finish(*job, ResultStatus::Verified, "", score, "ab", 2000 + i));
        // A verdict is written once: the same lease cannot write another.
        ASSERT_FALSE(service.finish(*job, ResultStatus::Rejected, "", score, "ab", 2000 + i));
        player_of[out.result_id] = player;
        auto& b = best[player];
        if (b.second == 0 || score > b.first) b = {score, out.result_id};
    }
    // The board by hand: score descending, then the earlier result.
    std::vector<Entry> want;
    for (const auto& [player, sr] : best) want.push_back({0, player, sr.first, sr.second, {}});
    std::sort(want.begin(), want.end(), [](const Entry& a, const Entry& b) {
        return a.score != b.score ? a.score > b.score : a.result_id < b.result_id;
    });
    for (std::size_t i = 0; i < want.size(); ++i) want[i].rank = static_cast<std::int64_t>(i + 1);
    auto same = [](const Entry& a, const Entry& b) {
        return a.rank == b.rank && a.player == b.player && a.score == b.score && a.result_id == b.result_id;
    };

    const auto top = service.top(board, 100);
    ASSERT_EQ(top.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(same(top[i], want[i])) << "top, place " << i + 1;

    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto around = service.around(board, want[i].player, 3);
        ASSERT_TRUE(around);
        const std::size_t lo = i >= 3 ? i - 3 : 0, hi = std::min(want.size(), i + 4);
        ASSERT_EQ(around->size(), hi - lo) << "around place " << i + 1;
        for (std::size_t k = lo; k < hi; ++k) EXPECT_TRUE(same((*around)[k - lo], want[k])) << "around place " << i + 1;
        // The entry's own result shows its rank; the player's other results show none.
        EXPECT_EQ(service.result(want[i].result_id)->rank, want[i].rank);
    }
    for (const auto& [result, player] : player_of) {
        if (best[player].second != result) {
            EXPECT_FALSE(service.result(result)->rank) << "result " << result;
        }
    }
    EXPECT_FALSE(service.around(board, 9999, 3));
    EXPECT_TRUE(service.top("time", 10).empty());
}

INSTANTIATE_TEST_SUITE_P(Db, ServerRanks, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace sufia::server::test
