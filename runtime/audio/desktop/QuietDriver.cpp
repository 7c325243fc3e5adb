#include "runtime/audio/QuietDriver.h"

#include <dlfcn.h>

namespace sufia {
namespace {
void say_nothing(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

// With no sound card, libasound writes a dozen lines of its own to stderr before SDL gives
// up. The library's error handler is process-wide, so setting it on our handle of the library
// also quiets the copy SDL opens.
void quiet_sound_driver() {
    static void* const lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (void* set = dlsym(lib, "snd_lib_error_set_handler")) reinterpret_cast<SetHandler>(set)(&say_nothing);
}
}  // namespace sufia
