/*
 * Turns a clip name into 16-bit stereo samples by adding up short synthesised notes. make_clip()
 * lower-cases the name and sends it either to music(), which composes a four-bar loop from a Mood,
 * or to make_effect(), which picks a recipe by keyword and falls back to blip_from_name(). Both
 * paths mix Notes into a Track, whose finish() scales the sum to a set peak and converts it.
 * Random choices come from Lcg generators seeded by the name's hash or the mood number, so the
 * order of draws is part of how a clip sounds.
 */
#include "scenes/sound/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sufia::synth {

namespace {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;

float midi_hz(float note) { return 440.f * std::pow(2.f, (note - 69.f) / 12.f); }

// A small deterministic noise and choice source (no std distributions: same on every build).
struct Lcg {
    std::uint32_t s;
    std::uint32_t next() { return s = s * 1664525u + 1013904223u; }
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result cannot round
    // up to 1.
    float unit() { return static_cast<float>(next() >> 8) / 16777216.f; }  // [0, 1)
    float signed_unit() { return unit() * 2 - 1; }
    int below(int n) { return static_cast<int>((next() >> 8) % static_cast<std::uint32_t>(n)); }
};

std::uint32_t hash(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

enum class Voice { Bell, Pluck, Square, Pad, Kick, Snare, Hat, Noise, Sweep };

// Recipes fill this by position, so reordering the fields would change their meaning. Kick, Snare
// and Hat ignore hz and get 1 for it; Noise reads it as a filter setting.
struct Note {
    float start = 0, length = 0.2f;  // seconds
    float hz = 440, hz_end = 0;      // hz_end > 0: glide to it
    Voice voice = Voice::Bell;
    float gain = 0.5f, pan = 0;  // pan -1 left .. 1 right
};

// Stereo float buffer; with wrap set, sound past the end continues from the start, so a
// music loop joins without a seam.
class Track {
public:
    // frames_ has to be declared before buf_, which takes its size from it. Each frame is two
    // floats, left then right.
    Track(float seconds, bool wrap)
        : frames_(static_cast<std::size_t>(std::lround(seconds * kRate))), wrap_(wrap), buf_(frames_ * 2, 0.f) {}

    void add(const Note& n, Lcg& rng) {
        const std::size_t first = static_cast<std::size_t>(std::lround(n.start * kRate));
        const std::size_t count = static_cast<std::size_t>(std::lround(n.length * kRate));
        // Equal-power panning: the squares of gl and gr add up to gain squared, so at pan 0 each
        // side gets about 0.707 of the gain. A pan outside -1 to 1 would take the root of a
        // negative number.
        const float gl = n.gain * std::sqrt(0.5f * (1 - n.pan));
        const float gr = n.gain * std::sqrt(0.5f * (1 + n.pan));
        float phase = 0, lp = 0, prev_noise = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float u = static_cast<float>(i) / static_cast<float>(count);
            const float hz = n.hz_end > 0 ? n.hz * std::pow(n.hz_end / n.hz, u) : n.hz;
            // Phase is summed sample by sample because hz may change during the note; hz times t
            // would bend a glide wrongly. Keeping only the fraction preserves float precision.
            phase += hz / kRate;
            phase -= std::floor(phase);
            const float s = sample(n.voice, phase, t, u, hz, rng, lp, prev_noise);
            // Short fades at both ends keep every note free of clicks.
            const float edge = std::min({1.f, t / 0.002f, (n.length - t) / 0.004f});
            std::size_t k = first + i;
            // In a loop of 1000 frames, a 20-frame note starting at 990 puts its last ten frames
            // at 0 to 9. Without wrap the rest is dropped, as later indices lie past the end too.
            if (k >= frames_) {
                if (!wrap_) break;
                k %= frames_;
            }
            buf_[k * 2] += s * edge * gl;
            buf_[k * 2 + 1] += s * edge * gr;
        }
    }

    // Scales the mix so that its loudest sample lands on peak: a maximum of 0.35 with peak 0.7
    // doubles everything. Recipe gains therefore set only the balance between notes. The tiny
    // starting maximum keeps a silent buffer from dividing by zero.
    PcmClip finish(float peak) const {
        float m = 1e-6f;
        for (float v : buf_) m = std::max(m, std::fabs(v));
        const float g = peak / m;
        PcmClip clip;
        clip.rate = kRate;
        clip.samples.resize(buf_.size());
        for (std::size_t i = 0; i < buf_.size(); ++i)
            clip.samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(buf_[i] * g, -1.f, 1.f) * 32767.f));
        return clip;
    }

private:
    // One sample of a voice, before gain and edge fades. ph is the place in the cycle from 0 to 1,
    // t the seconds since the note began, u the fraction of it played. lp and prev_noise carry
    // filter state between samples of one note.
    static float sample(Voice v, float ph, float t, float u, float hz, Lcg& rng, float& lp, float& prev_noise) {
        const float sine = std::sin(2 * kPi * ph);
        switch (v) {
        case Voice::Bell:  // a sine with a bright, quickly fading partial
            return (sine + 0.35f * std::sin(2 * kPi * ph * 2.f) * std::exp(-t * 18)) * std::exp(-t * 6.5f);
        case Voice::Pluck: {
            const float tri = 4 * std::fabs(ph - 0.5f) - 1;
            return (0.7f * tri + 0.5f * sine) * std::exp(-t * 7);
        }
        case Voice::Square: {
            // Softened square: a few odd harmonics only.
            float s = 0;
            for (int k = 1; k <= 7; k += 2) s += std::sin(2 * kPi * ph * static_cast<float>(k)) / static_cast<float>(k);
            return 0.8f * s * std::min(1.f, (1 - u) * 6);
        }
        case Voice::Pad: {
            float s = 0;
            for (int k = 1; k <= 4; ++k)
                s += std::sin(2 * kPi * ph * static_cast<float>(k) * (1 + 0.002f * static_cast<float>(k))) /
                     static_cast<float>(k * k);
            const float env = std::min(1.f, t / 0.08f) * std::min(1.f, (1 - u) * 4);
            return 0.6f * s * env;
        }
        case Voice::Kick: {
            const float f = 45 + 110 * std::exp(-t * 30);
            return std::sin(2 * kPi * f * t) * std::exp(-t * 11);
        }
        case Voice::Snare: {
            const float n = rng.signed_unit();
            return (0.7f * n + 0.4f * std::sin(2 * kPi * 185 * t)) * std::exp(-t * 22);
        }
        case Voice::Hat: {
            const float n = rng.signed_unit();
            const float hp = n - prev_noise;  // a crude high pass: hats are all fizz
            prev_noise = n;
            return 0.6f * hp * std::exp(-t * 55);
        }
        case Voice::Noise: {
            const float n = rng.signed_unit();
            // 6000 Hz gives k = 0.75, which lets much of the hiss through; 900 Hz gives 0.1125,
            // which is far duller.
            const float k = std::clamp(hz / 8000.f, 0.02f, 1.f);
            lp += (n - lp) * k;  // the note's pitch sets the filter, so a glide sweeps it
            return 1.6f * lp * std::sin(kPi * u);
        }
        case Voice::Sweep:  // FM: bright, sci-fi
            // u * 1.2 reaches 1 at u = 5/6, so the envelope is back at zero there and the last
            // sixth of the note is silent.
            return std::sin(2 * kPi * ph + 2.5f * (1 - u) * std::sin(2 * kPi * ph * 3)) *
                   std::sin(kPi * std::min(1.f, u * 1.2f));
        }
        return 0;
    }

    std::size_t frames_;
    bool wrap_;
    std::vector<float> buf_;
};

// --- effects --------------------------------------------------------------------------------

PcmClip effect(std::vector<Note> notes, std::uint32_t seed, float peak = 0.7f) {
    // The track fits the note that ends last, plus 10 ms of room. Only Snare, Hat and Noise draw
    // from the seeded generator.
    float end = 0;
    for (const Note& n : notes) end = std::max(end, n.start + n.length);
    Track track(end + 0.01f, false);
    Lcg rng{seed};
    for (const Note& n : notes) track.add(n, rng);
    return track.finish(peak);
}

// The words of a name ("se_coin-drop2" -> se, coin, drop2). A keyword matches a word that
// starts with it ("coins", "countdown"); a keyword ending in '=' must be the whole word.
std::vector<std::string> words_of(const std::string& s) {
    // A separator opens a new word only if the current one has characters, so doubled separators
    // add nothing. A trailing one leaves an empty last word, which matches no keyword.
    std::vector<std::string> out(1);
    for (char c : s) {
        if (std::isalnum(static_cast<unsigned char>(c))) out.back() += c;
        else if (!out.back().empty()) out.emplace_back();
    }
    return out;
}

// Keys must not be empty, as back() is called on them. A word shorter than the key does not match:
// "coi" is not "coin".
bool has(const std::vector<std::string>& words, std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys) {
        const bool whole = k.back() == '=';
        if (whole) k.remove_suffix(1);
        for (const std::string& w : words)
            if (whole ? w == k : w.compare(0, k.size(), k) == 0) return true;
    }
    return false;
}

PcmClip blip_from_name(std::uint32_t h) {
    // A few notes from a pentatonic scale, chosen by the name's hash.
    static constexpr int kScale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    // The draws below share one stream in a fixed order, so adding or moving one changes the sound
    // of the names that end up here.
    Lcg rng{h};
    const int count = 2 + rng.below(2);
    const float root = 72.f + static_cast<float>(rng.below(5));
    const Voice voice = rng.below(2) ? Voice::Bell : Voice::Pluck;
    const float step = 0.055f + 0.03f * rng.unit();
    std::vector<Note> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back({static_cast<float>(i) * step, 0.22f, midi_hz(root + static_cast<float>(kScale[rng.below(8)])),
                         0, voice, 0.5f, rng.signed_unit() * 0.3f});
    return effect(notes, h);
}

// The first matching group wins, so the order of the tests matters: "coin_tick" rings as a coin
// and "chance_tick" plays the reach notes, although the later "tick" test would match both.
PcmClip make_effect(const std::string& name, std::uint32_t h) {
    const std::vector<std::string> n = words_of(name);
    if (has(n, {"coin", "medal"}))
        return effect({{0, 0.12f, midi_hz(95), 0, Voice::Bell, 0.5f, -0.1f},
                       {0.06f, 0.3f, midi_hz(100), 0, Voice::Bell, 0.55f, 0.1f},
                       {0.06f, 0.2f, midi_hz(100) * 2.76f, 0, Voice::Bell, 0.12f, 0.1f}},
                      h);
    if (has(n, {"firework"}))
        return effect({{0, 0.12f, 300, 2000, Voice::Sweep, 0.25f, 0},
                       {0.12f, 0.7f, 6000, 900, Voice::Noise, 0.6f, 0},
                       {0.16f, 0.06f, 1, 0, Voice::Hat, 0.5f, -0.5f},
                       {0.28f, 0.06f, 1, 0, Voice::Hat, 0.4f, 0.5f},
                       {0.41f, 0.06f, 1, 0, Voice::Hat, 0.3f, -0.2f}},
                      h);
    if (has(n, {"pop=", "burst", "clear", "break"}))
        return effect({{0, 0.14f, 900, 260, Voice::Sweep, 0.55f, 0}, {0, 0.05f, 1, 0, Voice::Hat, 0.35f, 0}}, h);
    if (has(n, {"warp", "swap"}))
        return effect({{0, 0.32f, 320, 1500, Voice::Sweep, 0.5f, -0.2f},
                       {0.05f, 0.3f, 480, 2200, Voice::Sweep, 0.3f, 0.2f}},
                      h);
    if (has(n, {"slide", "move", "rotate", "whoosh"}))
        return effect({{0, 0.26f, 1200, 5000, Voice::Noise, 0.6f, 0}}, h);
    if (has(n, {"reach", "chance"}))
        return effect({{0, 0.18f, midi_hz(72), 0, Voice::Square, 0.3f, 0},
                       {0.1f, 0.18f, midi_hz(76), 0, Voice::Square, 0.3f, 0},
                       {0.2f, 0.18f, midi_hz(79), 0, Voice::Square, 0.3f, 0},
                       {0.3f, 0.45f, midi_hz(84), 0, Voice::Square, 0.35f, 0},
                       {0.3f, 0.45f, midi_hz(88), 0, Voice::Bell, 0.3f, 0}},
                      h);
    if (has(n, {"fever", "jackpot", "win=", "fanfare", "bonus"})) {
        std::vector<Note> notes;
        const float seq[] = {67, 72, 76, 79, 84};
        for (int i = 0; i < 5; ++i)
            notes.push_back({static_cast<float>(i) * 0.09f, 0.16f, midi_hz(seq[i]), 0, Voice::Square, 0.3f, 0});
        for (float m : {72.f, 76.f, 79.f, 84.f})
            notes.push_back({0.45f, 0.8f, midi_hz(m), 0, Voice::Pad, 0.3f, (m - 78) / 12});
        notes.push_back({0.45f, 0.7f, midi_hz(88), 0, Voice::Bell, 0.35f, 0});
        notes.push_back({0.45f, 0.3f, 1, 0, Voice::Kick, 0.6f, 0});
        return effect(notes, h);
    }
    if (has(n, {"item", "prize", "get=", "sparkle"})) {
        std::vector<Note> notes;
        for (int i = 0; i < 5; ++i)
            notes.push_back({static_cast<float>(i) * 0.05f, 0.25f, midi_hz(84.f + static_cast<float>(i) * 3), 0,
                             Voice::Bell, 0.4f, i % 2 ? 0.4f : -0.4f});
        return effect(notes, h);
    }
    if (has(n, {"timeup", "over=", "gameover", "end=", "fail", "lose"}))
        return effect({{0, 0.25f, midi_hz(76), 0, Voice::Square, 0.3f, 0},
                       {0.22f, 0.25f, midi_hz(72), 0, Voice::Square, 0.3f, 0},
                       {0.44f, 0.5f, midi_hz(67), 0, Voice::Square, 0.32f, 0},
                       {0.44f, 0.5f, midi_hz(55), 0, Voice::Pad, 0.3f, 0}},
                      h);
    // The lower peak is what makes it soft: finish() scales to the peak, so small gains alone
    // would not.
    if (has(n, {"refuse", "nope"}))  // a move turned down: soft, two notes falling
        return effect({{0, 0.1f, midi_hz(74), 0, Voice::Pluck, 0.32f, 0},
                       {0.09f, 0.18f, midi_hz(69), 0, Voice::Pluck, 0.3f, 0}},
                      h, 0.5f);
    // The two close pitches beat against each other, 4 times a second at 220 and 224 Hz, slowing
    // to 2 by the end.
    if (has(n, {"zombie", "error", "bad=", "deny"}))
        return effect({{0, 0.35f, 220, 110, Voice::Square, 0.45f, 0}, {0, 0.35f, 224, 112, Voice::Square, 0.3f, 0}}, h);
    // "go=" has to match a whole word, or "good_se1" would play the start signal instead of its
    // own blip.
    if (has(n, {"go=", "start"}))
        return effect({{0, 0.4f, midi_hz(88), 0, Voice::Square, 0.35f, 0},
                       {0, 0.4f, midi_hz(76), 0, Voice::Bell, 0.3f, 0}},
                      h);
    if (has(n, {"count", "beep", "tick"})) return effect({{0, 0.14f, midi_hz(81), 0, Voice::Square, 0.35f, 0}}, h);
    if (has(n, {"click", "button", "tap=", "select", "menu", "ok="}))
        return effect({{0, 0.07f, 1500, 900, Voice::Bell, 0.5f, 0}, {0, 0.02f, 1, 0, Voice::Hat, 0.25f, 0}}, h, 0.55f);
    return blip_from_name(h);
}

// --- music ----------------------------------------------------------------------------------

struct Mood {
    float bpm;
    int root;  // midi note of the key
    bool minor;
    int chords[4];        // scale degrees (0-based) of the four bars
    int melody_per_beat;  // notes of the lead per beat
    bool four_on_floor;
    bool sixteenth_hats;
    bool arpeggio;  // the lead runs the chord instead of a tune
};

// Indexed by the digit in the loop's name. Row 0 only fills the gap: music_number() returns 0 for
// other names, and its bpm of 0 could not be divided by in music().
constexpr Mood kMoods[5] = {
    {0, 0, false, {0, 0, 0, 0}, 1, false, false, false},
    {112, 60, false, {0, 5, 3, 4}, 2, false, false, false},  // bright and easy
    {126, 57, true, {0, 5, 2, 6}, 2, false, true, false},    // tension builds
    {140, 62, true, {0, 0, 5, 4}, 4, false, true, true},     // reach: racing
    {152, 65, false, {0, 3, 4, 0}, 2, true, true, false},    // fever: full blast
};

int scale_note(const Mood& m, int degree) {
    static constexpr int kMajor[] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr int kMinor[] = {0, 2, 3, 5, 7, 8, 10};
    const int* s = m.minor ? kMinor : kMajor;
    // Rounds down for negative degrees, where plain division would round towards zero and leave d
    // negative: degree -1 gives oct -1 and d 6, the scale note just under the root.
    const int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int d = degree - oct * 7;
    return m.root + oct * 12 + s[d];
}

PcmClip music(int mood_index) {
    const Mood& m = kMoods[mood_index];
    const float beat = 60.f / m.bpm;
    const int bars = 4;
    // Wrapping is needed because lead notes last 1.6 steps, so one on the final step rings on into
    // the loop's beginning.
    Track track(beat * 4 * bars, true);
    // Tune and drum noise draw from separate generators, so changing the drums leaves the melody
    // as it was.
    Lcg rng{0x5EED0000u + static_cast<std::uint32_t>(mood_index)};
    Lcg noise{0xC0FFEEu + static_cast<std::uint32_t>(mood_index)};
    auto add = [&](Note n) { track.add(n, noise); };
    int prev = 2;
    for (int bar = 0; bar < bars; ++bar) {
        const int c = m.chords[bar];
        const float t0 = static_cast<float>(bar) * beat * 4;
        // Pad chord for the whole bar.
        for (int k : {0, 2, 4})
            add({t0, beat * 4, midi_hz(static_cast<float>(scale_note(m, c + k))), 0, Voice::Pad, 0.13f,
                 static_cast<float>(k - 2) * 0.25f});
        // Bass: root on the beats, fifth off the beat.
        for (int b = 0; b < 8; ++b) {
            const int deg = b % 2 ? c + 4 : c;
            add({t0 + static_cast<float>(b) * beat / 2, beat * 0.45f,
                 midi_hz(static_cast<float>(scale_note(m, deg) - 24)), 0, Voice::Pluck, b % 2 ? 0.22f : 0.32f, 0});
        }
        // Drums.
        for (int b = 0; b < 4; ++b) {
            const float tb = t0 + static_cast<float>(b) * beat;
            if (m.four_on_floor || b % 2 == 0) add({tb, 0.3f, 1, 0, Voice::Kick, 0.5f, 0});
            if (b % 2 == 1) add({tb, 0.18f, 1, 0, Voice::Snare, mood_index >= 3 ? 0.3f : 0.2f, 0});
            const int hats = m.sixteenth_hats ? 4 : 2;
            for (int k = 0; k < hats; ++k)
                add({tb + static_cast<float>(k) * beat / static_cast<float>(hats), 0.05f, 1, 0, Voice::Hat,
                     k == 0 ? 0.14f : 0.09f, 0.3f});
        }
        // Lead: chord tones on strong steps, neighbours between; a rest now and then.
        const int steps = 4 * m.melody_per_beat;
        const float step = beat / static_cast<float>(m.melody_per_beat);
        for (int s = 0; s < steps; ++s) {
            int deg;
            if (m.arpeggio) {
                static constexpr int kArp[] = {0, 2, 4, 7, 4, 2};
                // The pattern has six steps and this mood's bar sixteen, so it breaks off in its
                // third round and restarts with the next chord.
                deg = c + kArp[s % 6];
            } else {
                // Even steps take a chord tone, as do about three in ten odd ones; the others move
                // one degree from the previous note, possibly below zero, which scale_note()
                // handles.
                if (s % 2 == 0 || rng.unit() < 0.3f) {
                    const int tones[] = {c, c + 2, c + 4, c + 7};
                    deg = tones[rng.below(4)];
                } else {
                    deg = prev + (rng.below(2) ? 1 : -1);
                }
                // Only every fourth step can rest. Skipping the update of prev has no effect,
                // because the next step is even and picks a chord tone afresh.
                if (s % 4 == 3 && rng.unit() < 0.35f) continue;
            }
            prev = deg;
            add({t0 + static_cast<float>(s) * step, step * 1.6f, midi_hz(static_cast<float>(scale_note(m, deg) + 12)),
                 0, Voice::Bell, 0.24f, 0.15f});
        }
    }
    return track.finish(0.6f);
}

// Expects a lower-cased name made of a prefix and exactly one digit: "bgm_3" gives 3, while
// "bgm_12" and "bgm_5" give 0 and are treated as effects.
int music_number(const std::string& n) {
    for (const char* prefix : {"bgm_", "bgm", "music_", "music"}) {
        const std::string p(prefix);
        if (n.size() == p.size() + 1 && n.compare(0, p.size(), p) == 0 && n.back() >= '1' && n.back() <= '4')
            return n.back() - '0';
    }
    return 0;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool is_music(std::string_view name) { return music_number(lower(name)) != 0; }

PcmClip make_clip(std::string_view name) {
    const std::string n = lower(name);
    if (const int mood = music_number(n)) return music(mood);
    // The seed comes from the name as given, not the lower-cased one, so spellings that differ
    // only in case share a recipe but can differ in noise or blip.
    return make_effect(n, hash(name));
}

}  // namespace sufia::synth
