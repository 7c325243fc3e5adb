#pragma once
// Each time-stage play as a run of its own: a fresh field and physics world, the clock at 0,
// a seed of its own (the day's seed for the daily stage), and the player's inputs taped, so
// that the result carries a replay that a fresh headless engine plays out the same.
//
// The first plain play takes the run seed as it is (so the seed shown in its exit window
// replays it with --seed); later ones a seed mixed from it and the play's number. The menu's
// Daily choice leaves a mark in the store (kDailyMark) that makes the next time stage the
// day's; --daily makes the first one the day's.

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "runtime/services/LocalGameServices.h"

namespace sufia {

class Engine;
class IntStore;

class TimeRuns {
public:
    using Clock = std::function<std::time_t()>;  // the moment that names the daily stage's day

    // fresh_physics: gives the engine a new physics world.
    TimeRuns(Engine& engine, IntStore& store, std::function<void()> fresh_physics, std::uint64_t run_seed,
             bool daily_first, Clock clock = {});

    // The engine's scene hook: a time stage starts a run; any other scene stops the tape.
    void scene_starts(const std::string& scene);
    // What the result of the running play carries: nothing outside a taped time stage.
    std::optional<RunRecord> record();

    bool plays_started() const { return started_; }     // a time stage has started since the session began
    std::uint64_t play_seed() const { return seed_; }  // the running (or last) play's seed
    const std::string& day() const { return day_; }     // its UTC day when daily, else ""

    static constexpr const char* kDailyMark = "DailyNext";

private:
    Engine& engine_;
    IntStore& store_;
    std::function<void()> fresh_physics_;
    Clock clock_;
    std::uint64_t base_ = 1, seed_ = 1;
    std::uint64_t plays_ = 0;
    bool daily_first_ = false;
    bool started_ = false;
    std::string day_;
    std::map<std::string, std::int32_t> start_;
};

}  // namespace sufia
