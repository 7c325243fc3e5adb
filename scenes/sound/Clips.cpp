/*
 * Builds a fresh vector of clip names per call, the four bgm loops before the thirteen effects.
 */
#include "scenes/sound/Clips.h"

namespace sufia::synth {

std::vector<std::string> scene_clips() {
    return {"bgm_1",   "bgm_2",    "bgm_3", "bgm_4", "se0",       "se1",         "good_se1",  "good_se2", "bat_se1",
            "bat_se2", "clear_se", "se2",   "se3",   "coin_tick", "chance_tick", "se_refuse", "se_coin"};
}

}  // namespace sufia::synth
