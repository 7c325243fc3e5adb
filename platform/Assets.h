#pragma once
// Handles to content made by the scenes: textures and sound clips. An id of 0 is "not set".
// The engine's asset registry maps names to ids; the window backend draws or plays them.

#include <cstdint>

namespace sufia {

struct Texture {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(Texture, Texture) = default;
};

struct SoundClip {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(SoundClip, SoundClip) = default;
};

}  // namespace sufia
