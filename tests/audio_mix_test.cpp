// The mix's peak: the limiter alone on signals it must hold under the ceiling, and the real
// mixer on SDL's disk driver (the device's stream written to a file) at the busiest moments,
// every effect channel busy over the music, and a fever played by the bot on the medal stage.

#include <gtest/gtest.h>
#include <SDL.h>

#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "app/sim/Bot.h"
#include "app/sim/Player.h"
#include "runtime/audio/Limiter.h"
#include "runtime/audio/MixerAudio.h"
#include "runtime/physics/OdePhysics.h"
#include "scenes/sound/Synth.h"
#include "tests/support/StageFixture.h"

namespace sufia {
namespace {

std::vector<float> sine(float amplitude, int frames, float hz = 440.f, int rate = 44100) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const float s = amplitude * std::sin(2.f * std::numbers::pi_v<float> * hz * static_cast<float>(i) /
                                             static_cast<float>(rate));
        out[2 * static_cast<std::size_t>(i)] = out[2 * static_cast<std::size_t>(i) + 1] = s;
    }
    return out;
}

float peak(const std::vector<float>& v) {
    float p = 0;
    for (float s : v) p = std::max(p, std::fabs(s));
    return p;
}

TEST(Limiter, HoldsEveryPeakUnderTheCeilingAndLeavesAQuietMixAlone) {
    struct Case {
        float amplitude;
        float want_peak_at_most;
        float want_peak_at_least;
    };
    // Untrimmed, so the ceiling alone is seen.
    for (Case c :
         {Case{0.5f, 0.5f, 0.499f}, Case{1.0f, 0.89f, 0.85f}, Case{3.0f, 0.89f, 0.85f}, Case{40.f, 0.89f, 0.8f}}) {
        SCOPED_TRACE(c.amplitude);
        Limiter limiter(44100, 1.f);
        auto v = sine(c.amplitude, 44100);
        limiter.process(v.data(), v.size() / 2, 2);
        EXPECT_LE(peak(v), c.want_peak_at_most + 1e-6f);
        // Not squashed flat: the last tenth of a second still swings near the ceiling.
        const std::vector<float> tail(v.end() - 8820, v.end());
        EXPECT_GE(peak(tail), c.want_peak_at_least);
    }
}

TEST(Limiter, ComesBackUpAfterAPeakAndSurvivesABadSample) {
    Limiter limiter(44100, 1.f);
    auto loud = sine(4.f, 4410);
    limiter.process(loud.data(), loud.size() / 2, 2);
    EXPECT_LT(limiter.gain(), 0.25f);
    auto quiet = sine(0.3f, 44100);
    limiter.process(quiet.data(), quiet.size() / 2, 2);
    EXPECT_GT(limiter.gain(), 0.95f) << "a second after the peak the gain is back";
    std::vector<float> bad = {NAN, 0.2f, INFINITY, -0.1f, 0.4f, 0.4f};
    limiter.process(bad.data(), 3, 2);
    for (float s : bad) EXPECT_TRUE(std::isfinite(s));
    EXPECT_TRUE(std::isfinite(limiter.gain()));
}

// The mixer on SDL's disk driver: what would go to the device, read back as float frames.
struct DiskDevice {
    std::string file = std::string(SUFIA_TEST_OUTPUT_DIR) + "/mix-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
    std::unique_ptr<MixerAudio> audio;

    void open(Engine& engine) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        audio = std::make_unique<MixerAudio>(engine, [](std::string_view n) { return synth::make_clip(n); });
        ASSERT_TRUE(audio->ready()) << audio->status();
    }
    // Closes the device and reads what it was given.
    std::vector<float> close() {
        audio.reset();
        SDL_Quit();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> out(bytes.size() / sizeof(float));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
        return out;
    }
    static void expect_clean(const std::vector<float>& mix, double min_seconds) {
        ASSERT_GE(static_cast<double>(mix.size()) / 2 / 44100, min_seconds) << "the device took too little";
        std::size_t at_full = 0;
        float loudest = 0;
        for (float s : mix) {
            at_full += std::fabs(s) >= 0.999f;
            loudest = std::max(loudest, std::fabs(s));
        }
        EXPECT_EQ(at_full, 0u) << "samples at full scale, loudest " << loudest;
        EXPECT_LE(loudest, 0.9f);
        EXPECT_GT(loudest, 0.2f) << "the mix was heard at all";
    }
};

TEST(DiskMix, EveryEffectChannelOverTheMusicStaysUnderFullScale) {
    Engine engine;
    DiskDevice disk;
    disk.open(engine);
    auto& audio = disk.audio;
    const int music = 0;
    audio->start_loop(&music, engine.sound("bgm_4"), 1.f);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    // The loudest clips the game has, on every channel at once, again and again.
    const char* clips[] = {"se_coin", "se0", "se1", "good_se2", "bat_se2", "clear_se"};
    int i = 0;
    while (std::chrono::steady_clock::now() < until) {
        for (int c = 0; c < MixerAudio::kChannels; ++c) audio->play_once(engine.sound(clips[i++ % 6]), 1.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    DiskDevice::expect_clean(disk.close(), 1.5);
}

struct FeverMix : boardtest::StageFixture {
    OdePhysics physics;
};

TEST_F(FeverMix, AFeverPlayedByTheBotStaysUnderFullScale) {
    DiskDevice disk;
    engine.set_physics(&physics);
    loadMedal();
    // Three colours left, the fever item in store: the item starts the fever at once.
    board_from_rows({"12312", "23123", "31231", "12312", "23123"});
    set_pool({1, 2, 3});
    set_items(0, 0, 1);
    engine.advance(2.0);
    disk.open(engine);
    engine.set_audio(disk.audio.get());
    b->forcedFever();
    ASSERT_TRUE(CoinMain::FEVERS);
    auto bot = sim::make_bot("sensible", 7);
    sim::MoveCounts moves;
    // Twelve seconds of the fever at the pace the device plays it: the camera cut, the chest's
    // spurt and the board's chains over the fever music.
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 12 * 60; ++frame) {
        if (auto in = bot->decide(sim::view_of(engine, *b))) sim::apply_input(engine, *b, *in, moves);
        engine.step_frame();
        std::this_thread::sleep_until(start + std::chrono::microseconds(16'667 * (frame + 1)));
    }
    engine.set_audio(nullptr);
    DiskDevice::expect_clean(disk.close(), 8.0);
}

}  // namespace
}  // namespace sufia
