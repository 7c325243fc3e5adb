// The coin field's physics step, through the engine and on raw ODE, in the same run:
//   steady   the normal pile under the normal payout (3 coins every 0.2 s), at its balance
//   idle     the pile with nothing paid in: the pusher alone
//   spurt    the same plus a 300-coin spurt (3 coins every 0.1 s), measured over the spurt
//            and the 5 s after it
//   play     the medal stage as the sensible bot plays it (seed 1, 600 s): every coin the stage
//            dropped (its payouts, a chain's worth at a time, spurts, items), recorded from a
//            headless run of the game at start and dropped at the same steps; measured after
//            the first 30 s, as the game's own field figures are
//   hold/N   N coins on the field: its front closed by a glass, topped up (up to 25 coins
//            every 0.2 s) as the side gaps take some
// Each benchmark runs its scenario once (warm-up, then measured steps) and reports the step
// time's median, p99 and max in ms, and the coins on the field. At the end a table gives the
// engine's overhead over raw ODE per scenario, two ways:
//   in-run   the engine's whole step over the part of it spent in ODE and the shared contact
//            and sleep rules, which is exactly what the raw run does: measured on the same
//            steps, so it is exact
//   twin     the engine's median step over the raw run's, and the same per awake coin; the
//            two runs drift apart as any chaotic pile does, so their coin counts differ a
//            little and this ratio carries a few percent of noise
//
// Run pinned to one core: taskset -c 0 sufia_physics_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/CpuClock.h"
#include "bench/FieldScenario.h"
#include "bench/StageDrops.h"

namespace sufia {
namespace {

struct Scenario {
    const char* name;
    Schedule schedule;
    int warm, steps;
    bool closed = false;
};

constexpr double kPlaySeconds = 600;

// The stage's drops, recorded once (a headless run of about a minute).
const std::vector<Drop>& stage_drops() {
    static const std::vector<Drop> drops = record_stage_drops(1, kPlaySeconds);
    return drops;
}

constexpr int kScenarios = 7;
// By number, so the closing table can name a scenario without building it (building "play"
// records a whole headless stage).
constexpr const char* kScenarioNames[kScenarios] = {"steady",  "idle",     "spurt", "hold200",
                                                    "hold500", "hold1000", "play"};

Scenario scenario(int which) {
    switch (which) {
    case 0: return {kScenarioNames[0], {true, 0, 0, 0}, 3600, 3000};
    case 6: {
        Schedule play;
        play.payout = false;
        play.recorded = &stage_drops();
        return {kScenarioNames[6], play, 1800, static_cast<int>(kPlaySeconds * 60) - 1800};
    }
    case 1: return {kScenarioNames[1], {false, 0, 0, 0}, 1800, 3000};
    case 2: return {kScenarioNames[2], {true, 0, 300, 3600}, 3600, 900};
    case 3: return {kScenarioNames[3], {false, 200, 0, 0}, 900, 1800, true};
    case 4: return {kScenarioNames[4], {false, 500, 0, 0}, 900, 1800, true};
    default: return {kScenarioNames[5], {false, 1000, 0, 0}, 900, 1800, true};
    }
}

struct Result {
    double median = 0, p99 = 0, total_ms = 0, physics_ms = 0, awake_steps = 0;
};
std::map<std::string, Result> g_results;  // "engine/steady" -> figures

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, i == 0 ? 0 : i - 1)];
}

void run_field(benchmark::State& state, bool raw) {
    const Scenario sc = scenario(static_cast<int>(state.range(0)));
    state.SetLabel(sc.name);
    PusherFieldLayout layout;
    layout.front_closed = sc.closed;
    const OdeSettings ode;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = raw ? make_raw_run(layout, ode, sc.schedule) : make_engine_run(layout, ode, sc.schedule);
        for (int s = 0; s < sc.warm; ++s) run->step();
        const FieldCounts start = run->counts();
        state.ResumeTiming();
        std::vector<double> ms;
        ms.reserve(static_cast<std::size_t>(sc.steps));
        double coins = 0, awake = 0, contacts = 0, physics = 0;
        int peak = 0;
        for (int s = 0; s < sc.steps; ++s) {
            const double t0 = cpu_ms();
            run->step();
            ms.push_back(cpu_ms() - t0);
            physics += run->physics_ms();
            const FieldCounts c = run->counts();
            coins += c.on_field;
            peak = std::max(peak, c.on_field);
            awake += c.awake;
            contacts += c.contacts;
        }
        state.PauseTiming();
        const FieldCounts end = run->counts();
        const double n = sc.steps;
        Result r;
        r.median = percentile(ms, 0.5);
        r.p99 = percentile(ms, 0.99);
        for (double v : ms) r.total_ms += v;
        r.physics_ms = physics;
        r.awake_steps = awake;
        g_results[std::string(raw ? "raw/" : "engine/") + sc.name] = r;
        state.counters["median_ms"] = r.median;
        state.counters["p99_ms"] = r.p99;
        state.counters["max_ms"] = percentile(ms, 1.0);
        state.counters["mean_ms"] = r.total_ms / n;
        state.counters["peak_coins"] = peak;
        state.counters["coins"] = coins / n;
        state.counters["awake"] = awake / n;
        state.counters["contacts"] = contacts / n;
        state.counters["around_ode"] = r.total_ms / r.physics_ms - 1;  // share of the step spent outside ODE
        state.counters["over_edge_per_s"] = static_cast<double>(end.front - start.front) / (n / 60.0);
        run.reset();
        state.ResumeTiming();
    }
}

void BM_EngineField(benchmark::State& state) { run_field(state, false); }
void BM_RawOdeField(benchmark::State& state) { run_field(state, true); }

// Engine and raw side by side for each scenario, so that each pair runs close in time.
void register_all() {
    for (int which = 0; which < kScenarios; ++which) {
        benchmark::RegisterBenchmark("BM_EngineField", BM_EngineField)->Arg(which)->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_RawOdeField", BM_RawOdeField)->Arg(which)->Iterations(1)->Unit(benchmark::kMillisecond);
    }
}

void print_overheads() {
    std::printf("\nengine overhead over raw ODE (same field, same schedule)\n");
    std::printf("%-10s %11s %11s %11s | %11s %11s %11s\n", "scenario", "in-run", "engine", "raw", "twin med",
                "twin/coin", "raw around");
    for (int which = 0; which < kScenarios; ++which) {
        const std::string name = kScenarioNames[which];
        const auto e = g_results.find("engine/" + name), r = g_results.find("raw/" + name);
        if (e == g_results.end() || r == g_results.end()) continue;
        const Result& en = e->second;
        const Result& raw = r->second;
        const double per_coin = (en.total_ms / std::max(1.0, en.awake_steps)) /
                                (raw.total_ms / std::max(1.0, raw.awake_steps));
        // in-run: the engine's steps over the ODE part of them, against the same for raw.
        const double in_run = (en.total_ms / en.physics_ms) / (raw.total_ms / raw.physics_ms);
        std::printf("%-10s %10.1f%% %8.3f ms %8.3f ms | %10.1f%% %10.1f%% %10.1f%%\n", name.c_str(), (in_run - 1) * 100,
                    en.median, raw.median, (en.median / raw.median - 1) * 100, (per_coin - 1) * 100,
                    (raw.total_ms / raw.physics_ms - 1) * 100);
    }
}

}  // namespace
}  // namespace sufia

int main(int argc, char** argv) {
    sufia::register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sufia::print_overheads();
    return 0;
}
