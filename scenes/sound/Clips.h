#pragma once
// The names of every sound the game's scenes play, heaviest first (the music loops), so that
// a host can synthesise them all before a stage's first frame. A test builds every scene and
// checks that each sound it names is here.

#include <string>
#include <vector>

namespace sufia::synth {

std::vector<std::string> scene_clips();

}  // namespace sufia::synth
