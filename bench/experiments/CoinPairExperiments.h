#pragma once
// Coin-pair tests tried on the carpet and not taken, kept to measure against the game's
// (runtime/physics/CylinderContacts.h); bench/README.md tells what each did to the carpet.
//   own       every touching pair by contacts of our own: a side line clipped to a disc, the
//             stretch two side lines share, a rim point on a face, a rim on the other's face
//             pushed along that face, a rim corner by its depth through face or side; what it
//             cannot settle goes to ODE's test. A carpet of its own (more coins, other paths)
//   screened  the gap test, then ODE's own test for every pair with no gap
//   ode       ODE's own tests alone, for coin pairs and coins on boxes
//   counted   the game's test, counting what it answered

#include <cstdint>

#include "runtime/physics/OdeRules.h"

namespace sufia {

// Puts the named test into the settings; false for a name it does not know.
bool use_coin_pair_experiment(const char* name, OdeSettings& s);

// What the experiments did on this thread since it started.
struct CoinPairStats {
    std::int64_t tests = 0;      // pairs given to them
    std::int64_t separated = 0;  // apart (counted: no contact)
    std::int64_t touching = 0;   // contacts made here
    std::int64_t referred = 0;   // handed to ODE's own test
};
CoinPairStats coin_pair_stats();

}  // namespace sufia
