// Sound through SDL2_mixer on SDL's dummy device (plays to nowhere, but really mixes):
// effects, music loops per source with crossfades, volumes, stopping; and silence, not an
// error, when there is no device.

#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <memory>

#include "runtime/audio/MixerAudio.h"
#include "scenes/sound/Synth.h"

namespace sufia {
namespace {

struct AudioTest : ::testing::Test {
    Engine engine;
    std::unique_ptr<MixerAudio> audio;
    void open(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        audio = std::make_unique<MixerAudio>(engine, [](std::string_view n) { return synth::make_clip(n); });
    }
    void TearDown() override {
        audio.reset();
        SDL_Quit();
    }
};

TEST_F(AudioTest, EffectsPlayOnTheirOwnChannelsAndStopAllSilencesEverything) {
    open("dummy");
    ASSERT_TRUE(audio->ready()) << audio->status();
    audio->play_once(engine.sound("se_coin"), 1.f);
    audio->play_once(engine.sound("pop"), 0.5f);
    EXPECT_EQ(audio->playing(), 2);
    audio->play_once(SoundClip{}, 1.f);     // unset: skipped
    audio->play_once(SoundClip{999}, 1.f);  // no such name: skipped
    EXPECT_EQ(audio->playing(), 2);
    // More effects than channels: the oldest give way, nothing is refused or lost track of.
    for (int i = 0; i < MixerAudio::kChannels * 2; ++i) audio->play_once(engine.sound("se_coin"), 1.f);
    EXPECT_EQ(audio->playing(), MixerAudio::kChannels - MixerAudio::kLoopChannels);
    audio->stop_all();
    EXPECT_EQ(audio->playing(), 0);
}

TEST_F(AudioTest, EachMusicSourceLoopsOnItsOwnChannelAndFadesOutWhenStopped) {
    open("dummy");
    ASSERT_TRUE(audio->ready()) << audio->status();
    const int a = 0, b = 0;  // two music objects; only their addresses matter
    for (const char* n : {"bgm_1", "bgm_2", "bgm_3"}) engine.sound(n);
    audio->prepare_new();  // made up front: the fade (150 ms) must not end while one is made
    audio->set_volumes({0.5f, 0.5f, 1.f});
    audio->start_loop(&a, engine.sound("bgm_1"), 1.f);
    const int ch_a = audio->loop_channel(&a);
    ASSERT_GE(ch_a, 0);
    ASSERT_LT(ch_a, MixerAudio::kLoopChannels);
    EXPECT_EQ(Mix_Volume(ch_a, -1), MIX_MAX_VOLUME / 4) << "master x music x the source's own";
    // The music changes: the old loop fades while the new one starts beside it.
    audio->stop_loop(&a);
    audio->start_loop(&b, engine.sound("bgm_2"), 1.f);
    const int ch_b = audio->loop_channel(&b);
    EXPECT_NE(ch_b, ch_a);
    EXPECT_EQ(Mix_FadingChannel(ch_a), MIX_FADING_OUT);
    EXPECT_EQ(audio->loop_channel(&a), -1);
    // Restarting a running source replaces its loop rather than stacking a second one.
    audio->start_loop(&b, engine.sound("bgm_3"), 1.f);
    EXPECT_EQ(audio->playing(), 2 + 1) << "a fading, b's old loop fading, b's new loop";
    audio->set_volumes({1.f, 0.f, 1.f});
    EXPECT_EQ(Mix_Volume(audio->loop_channel(&b), -1), 0);
}

TEST_F(AudioTest, WithoutADeviceEverythingIsSilentAndHarmless) {
    open("no_such_audio_driver");
    EXPECT_FALSE(audio->ready());
    EXPECT_FALSE(audio->status().empty());
    const int src = 0;
    audio->prepare_new();
    audio->play_once(engine.sound("se_coin"), 1.f);
    audio->start_loop(&src, engine.sound("bgm_1"), 1.f);
    audio->set_volumes({0.3f, 0.3f, 0.3f});
    audio->pause(true);
    audio->stop_loop(&src);
    audio->stop_all();
    EXPECT_EQ(audio->playing(), 0);
}

TEST_F(AudioTest, TheEnginesAudioSourcesReachTheBackend) {
    open("dummy");
    ASSERT_TRUE(audio->ready()) << audio->status();
    engine.set_audio(audio.get());
    Object music, fx;
    engine.build([&] {
        music = create_object("music");
        AudioSource& m = music.add<AudioSource>();
        m.clip = sound("bgm_4");
        m.loop = true;
        fx = create_object("fx");
        fx.add<AudioSource>();
    });
    const AudioSource* m = music.get<AudioSource>();
    EXPECT_GE(audio->loop_channel(m), 0) << "an active music object loops";
    fx.get<AudioSource>()->play(engine.sound("pop"));
    EXPECT_EQ(audio->playing(), 2);
    music.set_active(false);
    EXPECT_EQ(audio->loop_channel(m), -1);
    engine.set_audio(nullptr);
}

}  // namespace
}  // namespace sufia
