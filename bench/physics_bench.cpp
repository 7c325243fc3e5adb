// placeholder until the probe has settled the field
#include <benchmark/benchmark.h>
BENCHMARK_MAIN();
