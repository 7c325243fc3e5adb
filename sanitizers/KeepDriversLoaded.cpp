// Under the leak checker: the OpenGL and audio drivers that SDL opens and closes again stay
// mapped for the whole run. Unloaded at exit, what they still hold reads as leaks of an
// unknown module that no suppression can name; kept mapped, their own data still points at
// it, and anything they do leak is reported under their names (matched by lsan.supp).
// Linked into the game and the test programs of the sanitizer build only.

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <initializer_list>

namespace {
struct KeepDriversLoaded {
    KeepDriversLoaded() {
        for (const char* lib :
             {"libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLX_mesa.so.0", "libglapi.so.0", "libgallium_dri.so",
              "swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libasound.so.2", "libpulse.so.0",
              // SDL_mixer opens its MIDI synthesiser (and with it glib, whose
              // thread-local data outlives an unload) and closes it again.
              "libfluidsynth.so.3", "libglib-2.0.so.0"})
            dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
} keep;
}  // namespace
#endif
