#include "runtime/render/GlTarget.h"

#include <SDL.h>

#include "GlApi.h"

namespace sufia::gl_target {

void choose_video_driver() {
    // Without a runtime folder no Wayland display can be reached; skipping the probe spares
    // the player its complaint on stderr.
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("XDG_RUNTIME_DIR") && !SDL_getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen");
}

void request_context() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

bool context_usable(std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    return true;
}

const char* shader_preamble() { return "#version 330 core\n"; }

void pace_frame(std::uint64_t& last_present, double frame_seconds) {
    // A driver without vsync (or one that ignores it, as software GL may) would spin; cap the
    // rate at the display's.
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - last_present) / freq;
    if (spent < frame_seconds * 0.95) SDL_Delay(static_cast<Uint32>((frame_seconds - spent) * 1000));
    last_present = SDL_GetPerformanceCounter();
}

void rest(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }

}  // namespace sufia::gl_target
