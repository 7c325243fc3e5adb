#pragma once
// Keeps the sound driver's own error lines off the terminal, where the target has such a
// driver: the game says once, itself, when there is no sound.

namespace sufia {
void quiet_sound_driver();
}
