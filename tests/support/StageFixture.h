#pragma once
// A stage scene ("MedalGame" or "TimeGame") as the game registers it, on the headless engine
// with a real in-memory SQLite store, house adverts and a game-services double that records
// score reports. Boards are written as five rows of colour digits ("12312", ... with '0' for
// an empty cell); draws of the play stream are scripted so that every fill, refill and prize
// draw is exact. Animations run on the clock unless a test stops them and ends them by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "engine/Observer.h"
#include "field/CoinMain.h"
#include "runtime/services/HouseAdverts.h"
#include "runtime/store/SqliteStore.h"
#include "tests/support/BoardState.h"

namespace sufia::boardtest {

using Rows = std::vector<std::string>;

// A start board with no line: every row and column holds five different colours.
inline const Rows kNoLines = {"12345", "34512", "51234", "23451", "45123"};

class RecordingServices final : public GameServices {
public:
    std::vector<std::pair<std::string, std::int64_t>> reports;
    Standing standing;  // what last_standing answers
    Standing last_standing() const override { return standing; }
    void initialise(const GameServicesSetup&) override {}
    void activate() override {}
    void sign_in(ServiceCallback done) override {
        if (done) done(true);
    }
    void report_score(std::int64_t score, std::string_view id, ServiceCallback done) override {
        reports.emplace_back(std::string(id), score);
        if (done) done(true);
    }
    void show_leaderboard() override {}
};

struct Event {
    std::int64_t time_us;
    std::string name;
    Vec3 position;
};

// What the stage spawned and which objects became active, with times and places.
class Recorder : public Observer {
public:
    std::vector<Event> spawns, activations;
    void spawned(Object root) override {
        spawns.push_back({Engine::current()->now_us(), root.name(), root.position()});
    }
    void activated(Object o) override { activations.push_back({Engine::current()->now_us(), o.name(), o.position()}); }
    // Spawns of that name; activations whose name starts with the prefix.
    std::vector<Event> named(const std::string& name) const;
    std::vector<Event> shown(const std::string& prefix) const;
    std::size_t times_shown(const std::string& name) const;  // activations of exactly that name
    void clear() {
        spawns.clear();
        activations.clear();
    }
};

// The number a digit display shows; -1 when no place is shown.
int shown(Object display);

struct StageFixture : ::testing::Test {
    SqliteStore store = SqliteStore::in_memory();
    HouseAdverts ads;
    RecordingServices services;
    Engine engine;
    Recorder log;
    SufiaData* b = nullptr;
    CoinMain* field = nullptr;

    void SetUp() override;
    void TearDown() override;

    // Loads a stage and runs its first frame (the start steps), with the 25 set-up draws
    // scripted to give `start`.
    void load(bool time_stage, const Rows& start = kNoLines);
    void loadMedal(const Rows& start = kNoLines) { load(false, start); }
    void loadTime(const Rows& start = kNoLines) { load(true, start); }

    // Writes a board into the colour array and shows it (colour 0: hidden sphere).
    void board_from_rows(const Rows& rows);
    Rows rows() const;
    // Colours the next pool draws give, mapped to positions of `pool` (elements 1..; by
    // default the pool as it is now).
    void script_colours(const std::vector<int>& colours, std::vector<int> pool = {});
    // The draws of a refill of a wholly empty board that ends as `rows` (the first drawn
    // sphere lands lowest: row 5 comes first, left to right, row 1 last).
    void script_full_refill(const Rows& rows, std::vector<int> pool = {});
    // Sets the colour pool (elements 1..n), the rest of the array 0.
    void set_pool(const std::vector<int>& pool) { put(BoardState().pool(pool)); }
    // Puts the board in the named state (tests/support/BoardState.h).
    void put(const BoardState& state) { state.apply(*b); }
    void script(std::initializer_list<int> draws) { engine.play_random().script(draws); }

    // Runs frames until pred holds, at most `seconds`; returns whether it held.
    template <class Pred>
    bool step_until(double seconds, Pred pred) {
        return engine.step_until(static_cast<int>(seconds * engine.frame_rate()) + 1, pred);
    }
    void settle(double seconds = 6.0);  // until no chain runs and no flight is in the air

    // Animations of the board's cells, flights' flowers and panels: off the clock, so that
    // a test ends each one by hand with finish().
    void animations_by_hand();
    static void finish(Object o);

    Object sphere(int cell) const { return b->sufias[static_cast<std::size_t>(cell)]; }
    std::string sphere_texture(int cell) const;
    std::size_t heard(const char* clip) { return engine.count_sound(sound(clip)); }
    std::size_t coins_spawned() const { return log.named("Coin").size(); }
    void set_items(int i1, int i2, int i3);
    // The music element switched on (1..4), 0 when none is.
    int music() const;
};

}  // namespace sufia::boardtest
