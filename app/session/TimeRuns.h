#pragma once
// Each time-stage play as a run of its own: a fresh field and physics world, the clock at 0,
// a seed of its own (the day's seed for the daily stage), and the player's inputs taped, so
// that the result carries a replay that a fresh headless engine plays out the same.
//
// The first plain play takes the run seed as it is (so the seed shown in its exit window
// replays it with --seed); later ones a seed mixed from it and the play's number. The menu's
// Daily choice leaves a mark in the store (kDailyMark) that makes the next time stage the
// day's; --daily makes the first one the day's.
//
// Online, a plain play asks the ticket source for a seed the server handed out: with one, the
// play runs on its seed and from its start values (no stored items: the play's item counts
// live in an ItemOverlay over the save, whose leftovers go to the save when the play ends);
// with none at hand it runs as offline, on a local seed. The day's stage needs no ticket, but
// online it too starts with no stored items (on the overlay), since its result is sent.

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/session/ItemOverlay.h"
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
    ~TimeRuns();

    struct Ticket {
        std::string play;
        std::uint64_t seed = 0;
        std::map<std::string, std::int32_t> start;  // the stored items it starts with
    };
    using TicketSource = std::function<std::optional<Ticket>()>;
    void set_ticket_source(TicketSource source) { tickets_ = std::move(source); }

    // The engine's scene hook: a time stage starts a run; any other scene stops the tape.
    void scene_starts(const std::string& scene);
    // What the result of the running play carries: nothing outside a taped time stage.
    std::optional<RunRecord> record();

    bool plays_started() const { return started_; }    // a time stage has started since the session began
    std::uint64_t play_seed() const { return seed_; }  // the running (or last) play's seed
    const std::string& day() const { return day_; }    // its UTC day when daily, else ""
    const std::string& play() const { return play_; }  // the server's play id when ranked, else ""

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
    std::string day_, play_;
    TicketSource tickets_;
    ItemOverlay items_;
    bool overlaid_ = false;  // the engine reads the ranked play's items from items_
    void end_ranked_play();
    std::map<std::string, std::int32_t> start_;
};

}  // namespace sufia
