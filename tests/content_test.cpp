// The procedural art and the synthesised sounds: every name gives usable content, things
// that must be told apart are, and the same name always gives the same result.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "runtime/store/SqliteStore.h"
#include "scenes/Registry.h"
#include "scenes/art/Art.h"
#include "scenes/sound/Synth.h"

namespace sufia {
namespace {

// Judges generated pictures and sounds by measuring their pixels and samples, with no stored files
// to compare against. The art tests take RGBA bytes from art::make_texture and reduce them to a
// count of pixels above an alpha level, a mask of a sphere's symbol, or a mean hue and luma. One
// of them loads scenes into an Engine and then walks the textures registered there. The sound
// tests reduce clips from synth::make_clip to length, peak and rms, and compare them pairwise so
// that two names cannot share a result.
int opaque_pixels(const PixelImage& img, int above = 128) {
    int n = 0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] > above;
    return n;
}

TEST(Art, EveryNamedTextureIsAWellFormedVisibleImage) {
    std::vector<std::string> names{"panel",       "panel_light",   "button",      "button_red", "button_green",
                                   "button_blue", "button_yellow", "button_grey", "coin",       "star",
                                   "flower",      "burst",         "glow",        "ring",       "arrow_left",
                                   "arrow_right", "rotate",        "white"};
    for (int i = 0; i <= 7; ++i) names.push_back("sphere_" + std::to_string(i));
    for (int i = 0; i <= 9; ++i) names.push_back("digit_" + std::to_string(i));
    for (const std::string& n : names) {
        EXPECT_TRUE(art::is_known(n)) << n;
        const PixelImage img = art::make_texture(n);
        ASSERT_GT(img.width, 0) << n;
        // Four bytes a pixel and no padding between rows: the helpers here index the buffer by
        // that rule, so a wrong size stops the test before they read it.
        ASSERT_EQ(img.rgba.size(), static_cast<std::size_t>(img.width) * img.height * 4) << n;
        EXPECT_GT(opaque_pixels(img, 24), img.width * img.height / 20) << n;  // a soft glow counts
    }
}

// The symbol of a sphere as a mask: the middle of the sphere, pixels far from the sphere's
// own middle tone. Hue aside, these must differ for players who cannot tell the colours.
std::vector<bool> symbol_mask(const PixelImage& img) {
    std::vector<int> lum;
    // A fixed window of 60 by 60 pixels, 3600 entries in row order. The picture must be at least
    // 94 wide and 96 high, or the index below runs into another row or past the buffer.
    for (int y = 36; y < 96; ++y)
        for (int x = 34; x < 94; ++x) {
            const unsigned char* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
            // The weights add up to ten, so the scale runs from 0 to 2550 and the 700 used below
            // is 70 levels of a 255-level grey.
            lum.push_back(p[0] * 3 + p[1] * 6 + p[2]);
        }
    std::vector<int> sorted = lum;
    // nth_element reorders what it works on, hence the copy: lum must keep its pixel order for
    // masks to be compared place by place. The median stands for the sphere's body as long as the
    // symbol and highlights cover less than half of the window.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const int median = sorted[sorted.size() / 2];
    std::vector<bool> mask;
    for (int l : lum) mask.push_back(std::abs(l - median) > 700);
    return mask;
}

TEST(Art, SpheresHaveTheirColoursAndSevenDistinctSymbols) {
    struct Hue {
        int sphere;
        int dominant;  // 0 r, 1 g, 2 b
    };
    for (const Hue& h : {Hue{1, 0}, Hue{2, 2}, Hue{3, 1}}) {
        const PixelImage img = art::make_texture("sphere_" + std::to_string(h.sphere));
        long sum[3] = {0, 0, 0};
        for (std::size_t i = 0; i < img.rgba.size(); i += 4)
            if (img.rgba[i + 3] == 255)
                for (int c = 0; c < 3; ++c) sum[c] += img.rgba[i + c];
        for (int c = 0; c < 3; ++c)
            if (c != h.dominant) {
                // The expected channel must exceed each other one by more than half: against a sum
                // of 1000 it needs at least 1501.
                EXPECT_GT(sum[h.dominant], sum[c] * 3 / 2) << "sphere_" << h.sphere;
            }
    }
    std::vector<std::vector<bool>> masks;
    for (int i = 1; i <= 7; ++i) masks.push_back(symbol_mask(art::make_texture("sphere_" + std::to_string(i))));
    for (std::size_t a = 0; a < masks.size(); ++a)
        for (std::size_t b = a + 1; b < masks.size(); ++b) {
            int differ = 0;
            for (std::size_t k = 0; k < masks[a].size(); ++k) differ += masks[a][k] != masks[b][k];
            // With 3600 entries the limit is 300, so two symbols must disagree on at least 301
            // pixels. Masks start at sphere 1, hence the + 1 in the message.
            EXPECT_GT(differ, static_cast<int>(masks[a].size() / 12)) << "sphere_" << a + 1 << " vs sphere_" << b + 1;
        }
}

// The mean colour of a sphere picture's opaque disc as hue (degrees) and luma (0..1).
struct Tone {
    double hue, luma;
};
// Averages the channels first and takes the hue of the mean, since hues are angles and do not
// average well across 0 degrees. Only fully opaque pixels count, which leaves out soft edges; a
// picture without one would divide by zero.
Tone sphere_tone(int n) {
    const PixelImage img = art::make_texture("sphere_" + std::to_string(n));
    double sum[3] = {0, 0, 0};
    int count = 0;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
        if (img.rgba[i + 3] == 255) {
            for (int c = 0; c < 3; ++c) sum[c] += img.rgba[i + c] / 255.0;
            ++count;
        }
    const double r = sum[0] / count, g = sum[1] / count, b = sum[2] / count;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    double hue = 0;
    if (hi > lo) {
        // Adding 6 before the remainder keeps reds that lean to blue positive: a quotient of -0.5
        // becomes 5.5, or 330 degrees, while 0.5 becomes 6.5, wraps to 0.5 and gives 30.
        if (hi == r) hue = 60 * std::fmod((g - b) / (hi - lo) + 6, 6.0);
        else if (hi == g) hue = 60 * ((b - r) / (hi - lo) + 2);
        else hue = 60 * ((r - g) / (hi - lo) + 4);
    }
    return {hue, 0.3 * r + 0.59 * g + 0.11 * b};
}

// Gold (7) replaces a colour and scores double: at a glance it must not pass for yellow (4).
TEST(Art, GoldAndYellowSpheresDifferInHueAndBrightnessNotOnlyBySymbol) {
    const Tone yellow = sphere_tone(4), gold = sphere_tone(7);
    EXPECT_GT(std::fabs(yellow.hue - gold.hue), 12.0) << "hues " << yellow.hue << " and " << gold.hue;
    EXPECT_GT(std::fabs(yellow.luma - gold.luma), 0.12) << "lumas " << yellow.luma << " and " << gold.luma;
}

TEST(Art, DigitsDifferAndUnknownNamesGetTheirOwnLabelledPlaceholder) {
    std::vector<PixelImage> digits;
    for (int i = 0; i <= 9; ++i) digits.push_back(art::make_texture("digit_" + std::to_string(i)));
    for (std::size_t a = 0; a < digits.size(); ++a)
        for (std::size_t b = a + 1; b < digits.size(); ++b) EXPECT_NE(digits[a].rgba, digits[b].rgba);
    EXPECT_FALSE(art::is_known("sphere_8"));
    EXPECT_FALSE(art::is_known("digit_"));
    // The names differ only in their last letter, so a placeholder drawn from a shortened name
    // would make the two pictures equal.
    const PixelImage x = art::make_texture("treasure_lid"), y = art::make_texture("treasure_lip");
    EXPECT_GT(opaque_pixels(x), x.width * x.height / 2);
    EXPECT_NE(x.rgba, y.rgba) << "the label tells placeholders apart";
    EXPECT_EQ(x.rgba, art::make_texture("treasure_lid").rgba);
}

// What a player can see never falls back on a labelled placeholder tile: every texture that
// any scene names, built and played for a moment, has art of its own.
TEST(Art, EveryTextureTheScenesNameHasItsOwnArt) {
    // Declared before the engine that is handed its address, so it is destroyed after the engine.
    SqliteStore store = SqliteStore::in_memory();
    Engine engine;
    engine.set_store(&store);
    register_scenes(engine);
    for (const char* scene : {"Top", "TopMenu", "MedalGame", "TimeGame", "Credit", "VarkoCM"}) {
        ASSERT_TRUE(engine.load_now(scene));
        engine.advance(1);
    }
    int names = 0;
    // Ids are taken to run from 1 without gaps, with an empty name marking the end. The walk comes
    // after the scene loop, so it covers what the scenes have registered in this one engine.
    for (std::uint32_t id = 1; !engine.texture_name(Texture{id}).empty(); ++id, ++names) {
        const std::string& n = engine.texture_name(Texture{id});
        EXPECT_TRUE(art::is_known(n)) << n << " has no art";
        const PixelImage img = art::make_texture(n);
        EXPECT_GT(opaque_pixels(img, 24), 0) << n << " shows nothing";
    }
    // Guards the walk itself: were it to stop at once, the checks inside would never run and the
    // test would pass on nothing.
    EXPECT_GT(names, 40);
}

struct ClipStats {
    double seconds;
    int peak;
    double rms;
};
ClipStats stats(const PcmClip& c) {
    ClipStats s{static_cast<double>(c.frames()) / c.rate, 0, 0};
    double sum = 0;
    for (std::int16_t v : c.samples) {
        s.peak = std::max(s.peak, std::abs(static_cast<int>(v)));
        // Summed as double because one square can reach 2^30, and two of those already overflow a
        // 32-bit int.
        sum += static_cast<double>(v) * v;
    }
    s.rms = c.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(c.samples.size()));
    return s;
}

TEST(Synth, EffectsAreShortAudibleUnclippedAndDistinct) {
    const char* names[] = {"se_coin",   "pop",    "warp",   "slide",       "button_click",
                           "countdown", "go",     "reach",  "fever",       "firework",
                           "item_get",  "timeup", "zombie", "mystery_one", "mystery_two"};
    std::vector<PcmClip> clips;
    for (const char* n : names) {
        const PcmClip c = synth::make_clip(n);
        EXPECT_EQ(c.samples.size() % 2, 0u) << n;
        const ClipStats s = stats(c);
        EXPECT_GT(s.seconds, 0.03) << n;
        EXPECT_LT(s.seconds, 2.0) << n;
        // Full scale is 32767, so the peak must lie between about a third of it and just under the
        // top.
        EXPECT_GT(s.peak, 10000) << n << " is too quiet";
        EXPECT_LT(s.peak, 32000) << n << " clips";
        // Starts and ends at rest: no click when it starts or is cut.
        EXPECT_LT(std::abs(c.samples.front()), 2000) << n;
        EXPECT_LT(std::abs(c.samples.back()), 2000) << n;
        EXPECT_FALSE(synth::is_music(n));
        clips.push_back(c);
    }
    for (std::size_t a = 0; a < clips.size(); ++a)
        for (std::size_t b = a + 1; b < clips.size(); ++b)
            EXPECT_NE(clips[a].samples, clips[b].samples) << names[a] << " sounds like " << names[b];
    // Index 13 is mystery_one's place in names; inserting a name before it shifts the index.
    EXPECT_EQ(synth::make_clip("mystery_one").samples, clips[13].samples) << "the same name, the same sound";
}

TEST(Synth, FourMusicLoopsOfAFewSecondsThatJoinWithoutASeam) {
    std::vector<PcmClip> loops;
    for (int i = 1; i <= 4; ++i) {
        const std::string n = "bgm_" + std::to_string(i);
        EXPECT_TRUE(synth::is_music(n));
        const PcmClip c = synth::make_clip(n);
        const ClipStats s = stats(c);
        EXPECT_GT(s.seconds, 3.0) << n;
        EXPECT_LT(s.seconds, 12.0) << n;
        // The rms asks for sustained loudness, which a single loud sample in a silent loop would
        // not give.
        EXPECT_GT(s.rms, 1500) << n;
        EXPECT_LT(s.peak, 32000) << n;
        // The jump from the last frame to the first is no bigger than the loop's own steps.
        int biggest = 0;
        // Samples alternate between two channels, so a distance of two compares a channel with
        // itself one frame earlier.
        for (std::size_t i2 = 2; i2 < c.samples.size(); ++i2)
            biggest = std::max(biggest, std::abs(c.samples[i2] - c.samples[i2 - 2]));
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LE(std::abs(c.samples[static_cast<std::size_t>(ch)] -
                               c.samples[c.samples.size() - 2 + static_cast<std::size_t>(ch)]),
                      biggest)
                << n;
        loops.push_back(c);
    }
    // Stricter than for the effects: the loops must differ in length, not just in content.
    for (std::size_t a = 0; a < loops.size(); ++a)
        for (std::size_t b = a + 1; b < loops.size(); ++b) EXPECT_NE(loops[a].samples.size(), loops[b].samples.size());
    EXPECT_FALSE(synth::is_music("bgm_5"));
}

}  // namespace
}  // namespace sufia
