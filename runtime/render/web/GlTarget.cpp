#include "runtime/render/GlTarget.h"

#include <SDL.h>

namespace sufia::gl_target {

// The page's canvas is the only display.
void choose_video_driver() { SDL_SetHint(SDL_HINT_VIDEODRIVER, "emscripten"); }

void request_context() {
    // WebGL2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
}

bool context_usable(std::string&) { return true; }  // a context was made: it is WebGL2

const char* shader_preamble() { return "#version 300 es\nprecision highp float;\nprecision highp int;\n"; }

// The browser calls each frame on its own display rhythm; a wait here would only block it.
void pace_frame(std::uint64_t& last_present, double) { last_present = SDL_GetPerformanceCounter(); }

void rest(int) {}

}  // namespace sufia::gl_target
