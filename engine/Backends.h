#pragma once
// Backends the engine drives each frame: physics and audio. The headless engine runs with
// none (bodies then stay where they are and sounds are only logged); runtime/ supplies the
// real ones (ODE, SDL2_mixer).

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/Assets.h"
#include "platform/Object.h"

namespace sufia {

class World;

struct TriggerEntry {
    Object volume;
    Object body;
};

class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    // Brings bodies in line with the world (new, removed, kinematic poses, forces), steps the
    // simulation by dt, writes dynamic bodies' poses back, and appends every entry of a body
    // into a trigger volume during the step in a deterministic order.
    virtual void step(World& world, std::int64_t dt_us, std::vector<TriggerEntry>& entries) = 0;
    // The thread CPU time of the last step's simulation proper (collision, solver, sleep),
    // without the mirroring around it; -1 when the backend does not measure it.
    virtual std::int64_t last_step_ns() const { return -1; }
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play_once(SoundClip clip, float volume) = 0;
    virtual void start_loop(const void* source, SoundClip clip, float volume) = 0;
    virtual void stop_loop(const void* source) = 0;
    virtual void stop_all() = 0;
};

// A service that queues its events and delivers them when the engine's frame calls it.
class FrameService {
public:
    virtual ~FrameService() = default;
    virtual void on_frame(std::int64_t now_us) = 0;
};

// Content made from an asset's name (scenes/ makes them; the window backends use them).
// An image is RGBA8, straight alpha, rows from the top.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
using ImageSource = std::function<PixelImage(std::string_view name)>;

// Interleaved stereo 16-bit samples. A looping clip ends where its start continues it.
struct PcmClip {
    int rate = 44100;
    std::vector<std::int16_t> samples;  // left, right, left, right...
    std::size_t frames() const { return samples.size() / 2; }
};
using SoundSource = std::function<PcmClip(std::string_view name)>;

}  // namespace sufia
