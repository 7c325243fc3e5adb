/*
 * Opens an SDL window with an OpenGL context, reports its sizes and presents its frames. open()
 * runs in a fixed order: video driver, video subsystem, context attributes, window, context,
 * version check, swap interval, frame clock. A failing step fills error and returns null.
 * present() then swaps buffers and passes the clock and the frame length kept here to gl_target,
 * which does any waiting.
 */
#include "runtime/render/Window.h"

#include "GlApi.h"
#include "runtime/render/GlTarget.h"

#include <algorithm>
#include <string_view>

namespace sufia {

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string& error) {
    gl_target::choose_video_driver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !config.allow_offscreen && !SDL_getenv("SDL_VIDEODRIVER")) {
        // No Window exists yet whose destructor would shut the subsystem down, so this exit does
        // it by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display";
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    gl_target::request_context();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Size size = config.size;
    if (size.w <= 0 || size.h <= 0) {
        // Portrait at 9:16, most of the display's height, never bigger than the canvas.
        SDL_Rect usable{0, 0, 720, 1280};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 720, 1280};
        // A usable height of 1040 gives 915 by 514 in integer arithmetic; one of 2000 gives 1760,
        // clamped to 1280 by 720.
        size.h = std::clamp(usable.h * 88 / 100, 320, 1280);
        size.w = size.h * 9 / 16;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // From here on an early return destroys w, and the destructor releases whatever was made so
    // far and quits the subsystem.
    std::unique_ptr<Window> w(new Window());
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                  flags);
    if (!w->window_) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 180, 320);
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // Needs the context just created, which SDL has also made current.
    if (!gl_target::context_usable(error)) return nullptr;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    w->gl_version_ = version ? version : "";
    // Adaptive vsync first (a late frame tears rather than halving the rate), then plain.
    w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    // With no known refresh rate (SDL may report 0) the frame length stays at its default of 1/60
    // s.
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(w->window_, &mode) == 0 && mode.refresh_rate > 0)
        w->frame_seconds_ = 1.0 / mode.refresh_rate;
    w->last_present_ = SDL_GetPerformanceCounter();
    return w;
}

Window::~Window() {
    // The context goes before its window; either may be null after a failed open().
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Size Window::size() const {
    Size s;
    SDL_GetWindowSize(window_, &s.w, &s.h);
    return s;
}

Size Window::drawable() const {
    Size s;
    SDL_GL_GetDrawableSize(window_, &s.w, &s.h);
    return s;
}

// SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test also
// recognises the mode that toggle_fullscreen sets.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::toggle_fullscreen() { SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP); }

void Window::present() {
    SDL_GL_SwapWindow(window_);
    gl_target::pace_frame(last_present_, frame_seconds_);
}

void Window::rest(int ms) { gl_target::rest(ms); }

}  // namespace sufia
