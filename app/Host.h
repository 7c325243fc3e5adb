#pragma once
// The host: sets up the engine with its backends and runs the game.

#include <cstdint>
#include <string>

namespace sufia {

struct Options {
    std::string data_dir;  // "" = the default data folder
    std::string config;    // "" = the default settings file
    std::uint64_t seed = 1;
    bool seed_given = false;  // time-stage plays take seeds from --seed, else from the clock
    bool daily = false;       // start in the day's time stage
    bool headless = false;    // no window: the headless game (app/sim)
    std::string stage;        // "" = the title scene; else the scene to start in
    std::string screenshot;   // "" = none; else a PNG of the frame after `after` seconds, then exit
    double after = 0;         // simulated seconds before the screenshot
};

int run(const Options& opt);

// A fresh run seed for a window run given no --seed: from the system's entropy source, kept
// to ten digits or fewer so that a player can read it out and type it in again.
std::uint64_t fresh_seed();

}  // namespace sufia
