// Runs the coin field once with the given settings and prints how it went: step times, how
// many coins are on the field and awake, where they went, and whether any sank through the
// floor or left the cabinet. For tuning; the benchmark proper is sufia_physics_bench.
//
//   sufia_field_probe [--raw] [--steps N] [--warm N] [--hold N] [--spurt N] [--no-payout]
//                     [--iters N] [--busy-iters N --busy-awake N] [--sor X] [--erp X] [--cfm X] [--contacts N]
//                     [--friction-points N] [--layer X] [--maxvel X]
//                     [--sleep-dist X] [--sleep-turn X] [--sleep-steps N] [--no-sleep] [--wake X]
//                     [--width X] [--stroke X] [--period X] [--pile N] [--coin-h X] [--every N]
//                     [--front X] [--gap-start X] [--side-gap X] [--tilt DEG] [--throw X] [--drop-y Y]
//                     [--friction X] [--reach X] [--hash MIN MAX] [--sap] (sweep-and-prune space)
//                     [--coin-pairs own|screened|ode|counted] (bench/experiments/CoinPairExperiments.h)
//   and to look closer: [--slow MS] (steps slower than that) [--trace] (fastest coin of the
//   first 2 s measured) [--outside] (coins out of the cabinet) [--map] (awake coins by place)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include "bench/CpuClock.h"
#include "bench/FieldScenario.h"
#include "bench/experiments/CoinPairExperiments.h"

using namespace sufia;

namespace {

// The field's end state in one number: every coin's position bits and the counts, so two
// builds (desktop and browser) can be compared for the same result, not just similar figures.
std::uint64_t field_hash(const FieldRun& run) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const FieldRun::Coin& coin : run.coins()) {
        const float xyz[3] = {coin.position.x, coin.position.y, coin.position.z};
        mix(xyz, sizeof xyz);
        mix(&coin.awake, sizeof coin.awake);
    }
    const FieldCounts c = run.counts();
    const std::int64_t counts[] = {c.on_field, c.awake, c.contacts, c.front, c.side, c.pocket, c.dropped};
    mix(counts, sizeof counts);
    return h;
}

double pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    PusherFieldLayout layout;
    OdeSettings ode;
    Schedule sched;
    bool raw = false;
    int steps = 3600, warm = 1200, every = 300;
    bool trace = false, show_outside = false, map = false;
    double slow = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto num = [&] {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return std::atof(argv[++i]);
        };
        if (a == "--raw") raw = true;
        else if (a == "--steps") steps = int(num());
        else if (a == "--warm") warm = int(num());
        else if (a == "--every") every = int(num());
        else if (a == "--hold") sched.hold = int(num());
        else if (a == "--spurt") sched.spurt = int(num());
        else if (a == "--no-payout") sched.payout = false;
        else if (a == "--coin-pairs") {
            if (i + 1 >= argc || !use_coin_pair_experiment(argv[++i], ode)) {
                std::fprintf(stderr, "--coin-pairs takes own, screened, ode or counted\n");
                return 2;
            }
        } else if (a == "--iters") ode.iterations = ode.busy_iterations = int(num());
        else if (a == "--busy-iters") ode.busy_iterations = int(num());
        else if (a == "--busy-awake") ode.busy_awake = int(num());
        else if (a == "--sor") ode.over_relaxation = num();
        else if (a == "--erp") ode.erp = num();
        else if (a == "--cfm") ode.cfm = num();
        else if (a == "--contacts") ode.max_contacts = int(num());
        else if (a == "--friction-points") ode.friction_points = int(num());
        else if (a == "--layer") ode.surface_layer = num();
        else if (a == "--maxvel") ode.max_correcting_vel = num();
        else if (a == "--sleep-dist") ode.sleep_distance = num();
        else if (a == "--sleep-turn") ode.sleep_turn = num();
        else if (a == "--sleep-steps") ode.sleep_steps = int(num());
        else if (a == "--no-sleep") ode.sleep = false;
        else if (a == "--wake") ode.wake_speed = num();
        else if (a == "--width") layout.width = float(num());
        else if (a == "--stroke") layout.stroke = float(num());
        else if (a == "--period") layout.period = float(num());
        else if (a == "--pile") layout.pile = int(num());
        else if (a == "--coin-h") layout.coin_height = float(num());
        else if (a == "--front") layout.front = float(num());
        else if (a == "--tilt") layout.drop_tilt = float(num());
        else if (a == "--throw") sched.throw_speed = float(num());
        else if (a == "--drop-y") layout.drop_height = float(num());
        else if (a == "--friction") layout.coin_friction = float(num());
        else if (a == "--reach") layout.drop_reach = float(num());
        else if (a == "--slow") slow = num();
        else if (a == "--trace") trace = true;
        else if (a == "--outside") show_outside = true;
        else if (a == "--map") map = true;
        else if (a == "--gap-start") layout.gap_start = float(num());
        else if (a == "--side-gap") layout.side_gap = float(num());
        else if (a == "--sap") ode.sweep_space = true;
        else if (a == "--hash") {
            ode.sweep_space = false;
            ode.hash_min_level = int(num());
            ode.hash_max_level = int(num());
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    sched.spurt_at_step = warm + 60;
    auto run = raw ? make_raw_run(layout, ode, sched) : make_engine_run(layout, ode, sched);

    const float hw = 0.5f * layout.width, outer = hw + layout.side_gap;
    std::vector<double> times, spurt_times;
    int below_max = 0, outside_max = 0, peak = 0;
    float lowest = 1;  // the lowest coin centre over the floor's inside
    double collide_sum = 0, solve_sum = 0, awake_sum = 0, field_sum = 0, contact_sum = 0, deepest = 0, depth_sum = 0,
           deep_sum = 0;
    FieldCounts at_warm;
    std::vector<double> window;
    for (int s = 0; s < warm + steps; ++s) {
        // Under callgrind (--instr-atstart=no) only the measured steps are counted.
        if (s == warm) CALLGRIND_START_INSTRUMENTATION;
        const double t0 = cpu_ms();
        run->step();
        const double ms = cpu_ms() - t0;
        const FieldCounts c = run->counts();
        if (s == warm - 1) at_warm = c;
        if (s >= warm) {
            times.push_back(ms);
            if (sched.spurt > 0 && s >= sched.spurt_at_step && s < sched.spurt_at_step + 1200)
                spurt_times.push_back(ms);
            awake_sum += c.awake;
            collide_sum += c.collide_ms;
            solve_sum += c.solve_ms;
            field_sum += c.on_field;
            contact_sum += c.contacts;
            deepest = std::max(deepest, c.deepest);
            depth_sum += c.deepest;
            deep_sum += c.deep;
            peak = std::max(peak, c.on_field);
        }
        window.push_back(ms);
        if (slow > 0 && ms > slow)
            std::printf("slow step %d: %.2f ms field=%d awake=%d contacts=%d\n", s, ms, c.on_field, c.awake, c.contacts);
        if (trace && s >= warm && s < warm + 120) {
            float v = 0, w = 0;
            Vec3 at;
            for (const FieldRun::Coin& coin : run->coins()) {
                if (coin.speed > v) at = coin.position;
                v = std::max(v, coin.speed);
                w = std::max(w, coin.spin);
            }
            std::printf("step %d: max speed %.4f (at %.2f %.2f %.2f) max spin %.4f\n", s, v, at.x, at.y, at.z, w);
        }
        if (s % 5 == 0 || s == warm + steps - 1) {
            int below = 0, outside = 0;
            for (const FieldRun::Coin& coin : run->coins()) {
                const Vec3 p = coin.position;
                // Sunk: its centre under the floor's top while over the floor.
                const bool inside = std::fabs(p.x) < hw - 0.1f && p.z < layout.front - 0.1f && p.z > layout.back;
                if (inside && p.y < 0.03f) ++below;
                if (inside && p.y > -0.5f && s >= warm) lowest = std::min(lowest, p.y);
                if (std::fabs(p.x) > outer + 0.5f || p.y < -4.f || p.y > layout.wall_height + 3 ||
                    p.z > layout.front + 3.5f || p.z < layout.back - 0.5f) {
                    ++outside;
                    if (show_outside) std::printf("step %d: coin outside at %.2f %.2f %.2f\n", s, p.x, p.y, p.z);
                }
            }
            below_max = std::max(below_max, below);
            outside_max = std::max(outside_max, outside);
        }
        if ((s + 1) % every == 0) {
            std::printf(
                "t=%5.1fs field=%4d awake=%4d contacts=%5d front=%5ld side=%5ld pocket=%4ld dropped=%5ld  step mean %.3f ms  hash %016llx\n",
                (s + 1) / 60.0, c.on_field, c.awake, c.contacts, c.front, c.side, c.pocket, c.dropped,
                [&] {
                    double x = 0;
                    for (double v : window) x += v;
                    return x / double(window.size());
                }(),
                static_cast<unsigned long long>(field_hash(*run)));
            window.clear();
        }
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    if (map) {
        // Where the awake coins are: a map of the field from the back (top) to the front edge.
        int awake[14][10] = {}, all[14][10] = {};
        for (const FieldRun::Coin& coin : run->coins()) {
            const int zi = std::clamp(int(coin.position.z - layout.back), 0, 13);
            const int xi = std::clamp(int(coin.position.x + 0.5f * layout.width + layout.side_gap), 0, 9);
            ++all[zi][xi];
            awake[zi][xi] += coin.awake;
        }
        for (const FieldRun::Coin& coin : run->coins())
            if (coin.speed > 0.1f || coin.spin > 0.1f)
                std::printf("moving coin at %.2f %.2f %.2f: speed %.3f spin %.3f\n", coin.position.x, coin.position.y,
                            coin.position.z, coin.speed, coin.spin);
        for (int z = 0; z < 14; ++z) {
            std::printf("z=%5.1f ", layout.back + z);
            for (int x = 0; x < 10; ++x) std::printf(" %2d/%-2d", awake[z][x], all[z][x]);
            std::printf("\n");
        }
    }
    const FieldCounts c = run->counts();
    const double n = double(times.size());
    const double secs = steps / 60.0;
    std::printf(
        "%s median=%.3f p99=%.3f max=%.3f ms | field_mean=%.0f peak=%d awake_mean=%.0f contacts_mean=%.0f | "
        "front/s=%.2f side/s=%.2f pocket/s=%.2f in/s=%.2f | below_floor_max=%d outside_max=%d "
        "deepest_mean=%.4f deepest_max=%.4f deep_per_step=%.2f lowest=%.4f",
        raw ? "raw" : "engine", pct(times, 0.5), pct(times, 0.99), pct(times, 1.0), field_sum / n, peak, awake_sum / n,
        contact_sum / n, (c.front - at_warm.front) / secs, (c.side - at_warm.side) / secs,
        (c.pocket - at_warm.pocket) / secs, (c.dropped - at_warm.dropped) / secs, below_max, outside_max, depth_sum / n,
        deepest, deep_sum / n, lowest);
    if (raw) std::printf(" | collide mean=%.3f solve mean=%.3f ms", collide_sum / n, solve_sum / n);
    if (!spurt_times.empty())
        std::printf(" | spurt median=%.3f p99=%.3f max=%.3f", pct(spurt_times, 0.5), pct(spurt_times, 0.99),
                    pct(spurt_times, 1.0));
    const CoinPairStats cs = coin_pair_stats();
    if (cs.tests)
        std::printf(" | cylinder pairs %lld: separated %.1f %%, touching %.1f %%, referred to ODE %.2f %%",
                    static_cast<long long>(cs.tests), 100.0 * cs.separated / cs.tests, 100.0 * cs.touching / cs.tests,
                    100.0 * cs.referred / cs.tests);
    std::printf("\nstate hash %016llx\n", static_cast<unsigned long long>(field_hash(*run)));
    return 0;
}
