#pragma once
// The coins the medal stage drops onto its field while it is played, for the field benchmark's
// "play" scenario: the stage's own payouts, spurts and items, as the sensible bot earns them.

#include <cstdint>
#include <vector>

#include "bench/FieldScenario.h"

namespace sufia {

// Plays the medal stage headless with the sensible bot for `seconds` and returns every coin it
// dropped after its starting pile, in the field's own axes, with the step it entered the field.
std::vector<Drop> record_stage_drops(std::uint64_t seed, double seconds);

}  // namespace sufia
