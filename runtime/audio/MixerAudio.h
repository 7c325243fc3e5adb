#pragma once
// Sound through SDL2_mixer: the engine's audio backend. Clips are made from their names by
// the sound source when first registered (prepare_new, once a frame) or first played, and
// kept for the run. Effects share a pool of channels (a new effect takes the oldest one when
// all are busy); each looping source (music) holds a channel of its own and fades out when
// it stops, so a change of music crossfades.
//
// With no audio device the backend is silent: every call does nothing, and the game runs.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

struct Mix_Chunk;

namespace sufia {

class Limiter;

struct Volumes {
    float master = 1.f;   // = 1; 0..1
    float music = 0.7f;   // = 0.7
    float effects = 1.f;  // = 1
};

class MixerAudio final : public AudioBackend {
public:
    MixerAudio(Engine& engine, SoundSource sounds);
    ~MixerAudio() override;  // out of line: Limiter is only declared here
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool ready() const { return open_; }  // false: no device, silent
    const std::string& status() const { return status_; }

    void play_once(SoundClip clip, float volume) override;
    void start_loop(const void* source, SoundClip clip, float volume) override;
    void stop_loop(const void* source) override;
    void stop_all() override;

    void set_volumes(Volumes v);
    const Volumes& volumes() const { return volumes_; }
    void pause(bool on);
    // Makes the clips of names registered since the last call, so none is made mid-play.
    void prepare_new();

    // Channels now sounding (tests and diagnostics).
    int playing() const;
    int loop_channel(const void* source) const;

    static constexpr int kLoopChannels = 4;
    static constexpr int kChannels = 32;

private:
    Mix_Chunk* chunk(SoundClip clip);
    static void post_mix(void* self, std::uint8_t* stream, int bytes);
    int volume_of(float gain, bool music) const;

    Engine& engine_;
    SoundSource sounds_;
    bool open_ = false;
    std::string status_;
    Volumes volumes_;
    std::map<std::uint32_t, Mix_Chunk*> chunks_;
    std::uint32_t prepared_ = 0;  // ids below this have been made
    struct Loop {
        int channel;
        float gain;
    };
    std::map<const void*, Loop> loops_;
    std::unique_ptr<Limiter> limiter_;  // the mix's last stage; none when the mix is not float
    int limit_channels_ = 2;
};

}  // namespace sufia
