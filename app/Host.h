#pragma once
// The host: sets up the engine with its backends and runs the game.

#include <cstdint>
#include <string>

namespace sufia {

struct Options {
    std::string data_dir;     // "" = the default data folder
    std::string config;       // "" = the default settings file
    std::uint64_t seed = 1;
};

int run(const Options& opt);

}  // namespace sufia
