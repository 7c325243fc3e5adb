// A whole headless stage, physics and bot included: how many simulated seconds one wall
// second buys. One iteration is one play of the time stage (300 s and its countdown).

#include <benchmark/benchmark.h>

#include "app/sim/Bot.h"
#include "app/sim/Headless.h"

namespace {

void TimeStage(benchmark::State& state) {
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        sufia::sim::Replay run;
        run.stage = "time";
        run.seed = static_cast<std::uint64_t>(state.range(0));
        run.seconds = 400;
        auto bot = sufia::sim::make_bot("sensible", run.seed);
        nlohmann::ordered_json summary;
        if (sufia::sim::play(run, bot.get(), "/nonexistent-settings", summary)) {
            state.SkipWithError("the stage did not run");
            return;
        }
        simulated += summary["sim_seconds"].get<double>();
        wall += summary["wall_seconds"].get<double>();
    }
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(TimeStage)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
