#pragma once
// What the OpenGL context, its shaders and the frame pacing need from the target: one
// implementation per target (runtime/render/desktop/, runtime/render/web/), chosen by CMake.

#include <cstdint>
#include <string>

namespace sufia::gl_target {

// Picks SDL's video driver before video starts (unless the user named one).
void choose_video_driver();
// Sets SDL's context attributes before the window is made.
void request_context();
// Called with the new context current: false (and why) when it cannot draw the game.
bool context_usable(std::string& error);
// Put in front of every shader source: the language version and its defaults.
const char* shader_preamble();
// After the frame is shown: waits out what is left of frame_seconds since last_present
// where nothing else paces the frames, then stamps last_present.
void pace_frame(std::uint64_t& last_present, double frame_seconds);
// Gives the machine a rest of about ms while nothing moves (only where the loop is ours).
void rest(int ms);

}  // namespace sufia::gl_target
