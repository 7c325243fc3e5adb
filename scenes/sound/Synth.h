#pragma once
// The game's sound, synthesised from each clip's name at start-up (no sound files).
//
// Effects are chosen by a word in the name (case ignored): coin, pop / burst / clear,
// warp / swap, slide / move / rotate, click / button / tap / select, count / beep / tick,
// go / start, reach / chance, fever / jackpot / win / fanfare / bonus, firework,
// item / prize / get, timeup / over / end, refuse / nope, zombie / error. Music loops: "bgm_1" (the
// normal stage), "bgm_2" (tension: three colours left), "bgm_3" (reach), "bgm_4" (fever).
// Any other name still gets a short, pleasant blip of its own, made from the name, so two
// different names never sound alike and every run sounds the same.

#include <string_view>

#include "engine/Engine.h"

namespace sufia::synth {

PcmClip make_clip(std::string_view name);
bool is_music(std::string_view name);

}  // namespace sufia::synth
