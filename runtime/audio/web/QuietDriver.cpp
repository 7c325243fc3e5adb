#include "runtime/audio/QuietDriver.h"

namespace sufia {
// The browser's audio has no driver of its own that prints.
void quiet_sound_driver() {}
}  // namespace sufia
