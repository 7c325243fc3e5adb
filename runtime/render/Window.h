#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, portrait and resizable (the
// canvas keeps its aspect inside it, see Layout.h), fullscreen on demand, vsync when the
// driver has it and a frame cap when it does not.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/render/Layout.h"

namespace sufia {

struct WindowConfig {
    std::string title = "sufia";
    Size size;                // = fit: 9:16, most of the display's height
    bool fullscreen = false;  // = windowed
    bool hidden = false;      // = shown; tests may keep it off screen
    // = false: when SDL finds no display and falls back on its off-screen driver by itself,
    // opening fails (nobody would see the window). True for screenshots. Asking for a driver
    // by SDL_VIDEODRIVER always counts.
    bool allow_offscreen = false;
};

class Window {
public:
    // Null when no window can be opened (no display, no OpenGL 3.3); error says why.
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    std::uint32_t id() const { return SDL_GetWindowID(window_); }
    Size size() const;      // window units (pointer coordinates)
    Size drawable() const;  // pixels of the framebuffer
    void toggle_fullscreen();
    bool fullscreen() const;
    // Shows the frame, then waits out what is left of the frame's time when vsync did not.
    void present();
    // A pause of about ms between frames while nothing moves, where the frame loop is ours.
    void rest(int ms);
    bool vsync() const { return vsync_; }
    const std::string& gl_version() const { return gl_version_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool vsync_ = false;
    std::uint64_t last_present_ = 0;
    double frame_seconds_ = 1.0 / 60;
    std::string gl_version_;
};

}  // namespace sufia
