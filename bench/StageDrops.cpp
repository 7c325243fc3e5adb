/*
 * Plays a stage through the simulator and watches it through an observer, which turns each coin
 * handle it has not met before into a Drop. The handles seen, the first-call flag and the list
 * live in one call and are shared with the observer by reference.
 */
#include "bench/StageDrops.h"

#include <cstdio>
#include <unordered_set>

#include "app/sim/Bot.h"
#include "app/sim/Headless.h"
#include "engine/Engine.h"

namespace sufia {

std::vector<Drop> record_stage_drops(std::uint64_t seed, double seconds) {
    sim::Replay run;
    run.stage = "medal";
    run.seed = seed;
    run.seconds = seconds;
    auto bot = sim::make_bot("sensible", seed);
    std::vector<Drop> drops;
    std::unordered_set<std::uint64_t> seen;
    // Insertion into seen comes before this flag is tested, so the starting pile is remembered;
    // tested the other way round, the pile would be recorded on the second call.
    bool first = true;
    // The stage turns the field half round: its points, turns and pushes in the field's axes.
    const Quat back = from_euler_degrees(0, 180.f, 0).conjugate();
    // A half turn about y is its own inverse: (1, 2, 3) becomes (-1, 2, -3).
    const auto field = [](Vec3 v) { return Vec3{-v.x, v.y, -v.z}; };
    const sim::FrameObserver observe = [&](Engine& engine) {
        for (Object c : engine.world().find_tagged("COIN")) {
            const std::uint64_t key = (std::uint64_t{c.index()} << 32) | c.generation();
            if (!seen.insert(key).second || first) continue;  // the starting pile is the bench's own
            const auto* body = c.get<RigidBody>();
            const Vec3 push = body ? body->pending_impulse * (1.f / body->mass) : Vec3{};
            drops.push_back({field(c.position()), back * c.rotation(), field(push), static_cast<int>(engine.frame())});
        }
        first = false;
    };
    nlohmann::ordered_json summary;
    if (const auto failed = sim::play(run, bot.get(), "/nonexistent-settings", summary, nullptr, observe))
        std::fprintf(stderr, "recording the stage's drops: %s\n", failed->c_str());
    // After a failed run this still holds the drops recorded until then, possibly none.
    return drops;
}

}  // namespace sufia
