/*
 * Merges the replay's identity, the run loop's outcome and the statistics into one ordered JSON
 * object, then prints a short text form from that object alone. The printer reads keys by name and
 * type, so renaming or retyping one in the builder must be matched there. The statistics must have
 * been attached, and their engine, board and field must still exist, because the coin count, the
 * owed amount and the state hash are read from them live. Keys keep the order in which they are
 * first assigned.
 */
#include "app/sim/Summary.h"

#include <cstdio>

#include "app/sim/Stats.h"

namespace sufia::sim {

nlohmann::ordered_json summary_json(const Replay& run, const RunOutcome& out, const Stats& stats) {
    nlohmann::ordered_json j;
    j["rules_version"] = kRulesVersion;  // so a recorded run can be posted to the leaderboard as it is
    j["stage"] = run.stage;
    j["seed"] = run.seed;
    j["rules_version"] = kRulesVersion;  // so a recorded run can be posted to the leaderboard as it is
    j["sim_seconds"] = out.sim_seconds;
    j["wall_seconds"] = out.wall_seconds;
    // Without a recorded start the end stands in, so the bank shows no change and the value stays
    // a number for print_summary.
    j["bank_start"] = out.bank_start.value_or(out.bank_end);
    j["bank_end"] = out.bank_end;
    j["coins_spawned"] = stats.coins_spawned;
    j["coins_banked"] = stats.coins_banked;
    j["coins_removed"] = stats.coins_removed;
    j["coins_on_field"] = stats.coins_on_field();
    j["coins_cleared"] = stats.coins_cleared;
    j["coins_lost"] = stats.coins_lost;
    j["field_coins_median"] = stats.field_coins_median();
    j["field_coins_min"] = stats.field_coins_min();
    // What the field's step cost this run (not part of what a replay reproduces).
    if (out.steps.count() > 0)
        j["physics_step_ms"] = {{"median", out.steps.at_share(0.5)},
                                {"p99", out.steps.at_share(0.99)},
                                {"max", out.steps.at_share(1.0)}};
    j["swaps"] = out.moves.swaps;
    j["slides"] = out.moves.slides;
    j["rotations"] = out.moves.rotations;
    j["clear_sequences"] = stats.clear_sequences;
    j["spheres_cleared"] = stats.spheres_cleared;
    j["reaches"] = stats.reaches;
    j["fevers"] = stats.fevers;
    j["items_used"] = out.moves.items;
    // Frames become seconds at 60 frames a second: 90 frames give 1.5.
    j["reach_seconds"] = out.reach_frames / 60.0;
    j["fever_seconds"] = out.fever_frames / 60.0;
    j["zombie_seconds"] = out.zombie_frames / 60.0;
    // An event that never happened keeps its key with null, which a reader can tell from one at 0
    // seconds.
    auto or_null = [](const std::optional<double>& v) {
        return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
    };
    j["first_reach_s"] = or_null(out.first_reach_s);
    j["first_fever_s"] = or_null(out.first_fever_s);
    // Starting from an explicit object makes a run without prizes give {} rather than null.
    nlohmann::ordered_json prizes = nlohmann::ordered_json::object();
    for (const auto& [id, n] : stats.prizes) prizes[std::to_string(id)] = n;
    j["prizes"] = prizes;
    j["time_score"] = out.time_score ? nlohmann::ordered_json(*out.time_score) : nlohmann::ordered_json(nullptr);
    j["reported_hash"] = out.reported_hash ? nlohmann::ordered_json(*out.reported_hash) : nlohmann::ordered_json(nullptr);
    j["invariant_violations"] = stats.violations;
    // This also supplies invariant_violation_count, which print_summary needs; it counts past the
    // 50 violations listed above.
    stats.write_summary(j);
    // Written as text because readers that hold JSON numbers as doubles would round a 64-bit
    // value.
    j["state_hash"] = hash_text(stats.state_hash());
    return j;
}

void print_summary(const nlohmann::ordered_json& j) {
    // j is const, so looking up a missing key cannot insert it: each key read here must already be
    // present.
    const double sim_s = j["sim_seconds"].get<double>(), wall = j["wall_seconds"].get<double>();
    std::printf("%s stage, seed %llu: %.0f s simulated in %.2f s (%.0fx real time)\n",
                j["stage"].get<std::string>().c_str(), static_cast<unsigned long long>(j["seed"].get<std::uint64_t>()),
                sim_s, wall, wall > 0 ? sim_s / wall : 0.0);
    std::printf("  bank %d -> %d; coins spawned %ld, banked %ld, removed %ld, on the field %ld, lost %ld\n",
                j["bank_start"].get<int>(), j["bank_end"].get<int>(), j["coins_spawned"].get<long>(),
                j["coins_banked"].get<long>(), j["coins_removed"].get<long>(), j["coins_on_field"].get<long>(),
                j["coins_lost"].get<long>());
    std::printf("  moves: %d swaps, %d slides, %d rotations; %ld clear sequences, %ld spheres\n", j["swaps"].get<int>(),
                j["slides"].get<int>(), j["rotations"].get<int>(), j["clear_sequences"].get<long>(),
                j["spheres_cleared"].get<long>());
    std::printf("  events: %ld reaches, %ld fevers; prizes %s\n", j["reaches"].get<long>(), j["fevers"].get<long>(),
                j["prizes"].dump().c_str());
    // Null means no time score was set, and get<int>() would throw on it.
    if (!j["time_score"].is_null()) std::printf("  time score %d\n", j["time_score"].get<int>());
    std::printf("  invariant violations: %ld; state hash %s\n", j["invariant_violation_count"].get<long>(),
                j["state_hash"].get<std::string>().c_str());
    for (const auto& v : j["invariant_violations"]) std::printf("    %s\n", v.get<std::string>().c_str());
}

}  // namespace sufia::sim
