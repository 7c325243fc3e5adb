#include "runtime/audio/MixerAudio.h"
#include "runtime/audio/QuietDriver.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/audio/Limiter.h"

namespace sufia {

namespace {
constexpr int kEffectsGroup = 1;
constexpr int kFadeMs = 150;

// A WAV file in memory: SDL_mixer then converts the samples to whatever the device took.
std::vector<std::uint8_t> wav_bytes(const PcmClip& clip) {
    const std::uint32_t data = static_cast<std::uint32_t>(clip.samples.size() * 2);
    std::vector<std::uint8_t> out(44 + data);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    std::memcpy(out.data(), "RIFF", 4);
    put32(4, 36 + data);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, 2);  // stereo
    put32(24, static_cast<std::uint32_t>(clip.rate));
    put32(28, static_cast<std::uint32_t>(clip.rate) * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(out.data() + 36, "data", 4);
    put32(40, data);
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        put16(44 + i * 2, static_cast<std::uint16_t>(clip.samples[i]));
    return out;
}
}  // namespace

MixerAudio::MixerAudio(Engine& engine, SoundSource sounds) : engine_(engine), sounds_(std::move(sounds)) {
    quiet_sound_driver();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        status_ = std::string("no audio (") + SDL_GetError() + ")";
        return;
    }
    // The mix is made in float, where the mixer's sum of channels is not clamped, so the
    // limiter at its end sees the true peaks and nothing clips on the way to the device.
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        status_ = std::string("no audio device (") + Mix_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    int rate = 44100, channels = 2;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (format == AUDIO_F32SYS) {
        limiter_ = std::make_unique<Limiter>(rate);
        limit_channels_ = channels;
        Mix_SetPostMix(&MixerAudio::post_mix, this);
    }
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kLoopChannels);  // 0..3 only ever play loops
    Mix_GroupChannels(kLoopChannels, kChannels - 1, kEffectsGroup);
    status_ = "audio on";
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    // Silent first, then the device closed, and only then the limiter let go: a buffer mixed
    // between taking the limiter away and halting the channels would reach the device
    // unlimited (the last sounds of the run, clipped).
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_SetPostMix(nullptr, nullptr);
    for (auto& [id, c] : chunks_) Mix_FreeChunk(c);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunk(SoundClip clip) {
    if (!open_ || !clip) return nullptr;
    auto it = chunks_.find(clip.id);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    const std::string& name = engine_.sound_name(clip);
    if (sounds_ && !name.empty()) {
        const PcmClip pcm = sounds_(name);
        if (!pcm.samples.empty()) {
            const std::vector<std::uint8_t> bytes = wav_bytes(pcm);
            c = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        }
    }
    chunks_[clip.id] = c;  // also a failure, so it is not tried every time
    return c;
}

void MixerAudio::prepare_new() {
    if (!open_) return;
    for (std::uint32_t id = std::max<std::uint32_t>(prepared_, 1);; ++id) {
        if (engine_.sound_name(SoundClip{id}).empty()) {
            prepared_ = id;
            return;
        }
        chunk(SoundClip{id});
    }
}

int MixerAudio::volume_of(float gain, bool music) const {
    const float v = volumes_.master * (music ? volumes_.music : volumes_.effects) * gain;
    return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}

void MixerAudio::play_once(SoundClip clip, float volume) {
    Mix_Chunk* c = chunk(clip);
    if (!c) return;
    int ch = Mix_GroupAvailable(kEffectsGroup);
    if (ch < 0) {
        ch = Mix_GroupOldest(kEffectsGroup);
        if (ch >= 0) Mix_HaltChannel(ch);
    }
    if (ch < 0) return;
    Mix_Volume(ch, volume_of(volume, false));
    Mix_PlayChannel(ch, c, 0);
}

void MixerAudio::start_loop(const void* source, SoundClip clip, float volume) {
    if (!open_) return;
    stop_loop(source);
    Mix_Chunk* c = chunk(clip);
    if (!c) return;
    int ch = -1;
    for (int i = 0; i < kLoopChannels && ch < 0; ++i)
        if (!Mix_Playing(i)) ch = i;
    if (ch < 0) {
        // Every loop channel busy (fading out): take one that is not a running loop.
        for (int i = 0; i < kLoopChannels && ch < 0; ++i) {
            bool used = false;
            for (const auto& [src, loop] : loops_) used = used || loop.channel == i;
            if (!used) ch = i;
        }
        if (ch < 0) return;
        Mix_HaltChannel(ch);
    }
    Mix_Volume(ch, volume_of(volume, true));
    Mix_PlayChannel(ch, c, -1);
    loops_[source] = {ch, volume};
}

void MixerAudio::stop_loop(const void* source) {
    auto it = loops_.find(source);
    if (it == loops_.end()) return;
    // A loop at volume 0 cannot fade (the mixer refuses): it stops at once instead.
    if (open_ && Mix_FadeOutChannel(it->second.channel, kFadeMs) == 0) Mix_HaltChannel(it->second.channel);
    loops_.erase(it);
}

void MixerAudio::stop_all() {
    if (open_) Mix_HaltChannel(-1);
    loops_.clear();
}

void MixerAudio::set_volumes(Volumes v) {
    volumes_ = v;
    if (!open_) return;
    for (const auto& [src, loop] : loops_) Mix_Volume(loop.channel, volume_of(loop.gain, true));
}

void MixerAudio::pause(bool on) {
    if (!open_) return;
    if (on) Mix_Pause(-1);
    else Mix_Resume(-1);
}

// On the audio thread, once per buffer, after every channel and the music are summed.
void MixerAudio::post_mix(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<MixerAudio*>(self);
    const auto frames = static_cast<std::size_t>(bytes) / sizeof(float) /
                        static_cast<std::size_t>(audio->limit_channels_);
    audio->limiter_->process(reinterpret_cast<float*>(stream), frames, audio->limit_channels_);
}

int MixerAudio::playing() const { return open_ ? Mix_Playing(-1) : 0; }

int MixerAudio::loop_channel(const void* source) const {
    auto it = loops_.find(source);
    return it == loops_.end() ? -1 : it->second.channel;
}

}  // namespace sufia
