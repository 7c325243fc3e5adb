/*
 * Drives a stage for board tests: it loads a scene on the fixture's engine, lays or reads the
 * board as rows of digits, and queues the random draws the game will take. SetUp wires the store,
 * adverts, services and observer into the engine, and load() then finds the board and field that
 * the other helpers reach through b and field, so it must run before them. What the world spawns
 * or activates gathers in the log, which the Recorder queries filter by name.
 */
#include "tests/support/StageFixture.h"

#include "board/sufiaColor.h"
#include "frontend/SUJI_APP.h"
#include "runtime/config/Config.h"
#include "scenes/Registry.h"

namespace sufia::boardtest {

std::vector<Event> Recorder::named(const std::string& name) const {
    std::vector<Event> out;
    for (const Event& s : spawns)
        if (s.name == name) out.push_back(s);
    return out;
}

std::vector<Event> Recorder::shown(const std::string& prefix) const {
    std::vector<Event> out;
    // rfind from position 0 can match only at the start, so this is a prefix test; an empty prefix
    // takes every activation.
    for (const Event& e : activations)
        if (e.name.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

std::size_t Recorder::times_shown(const std::string& name) const {
    std::size_t n = 0;
    for (const Event& e : activations) n += e.name == name;
    return n;
}

// Reads the number off the lit digit places, highest place first, taking the last character of
// each texture name. With Counts 3, place 3 hidden and places 2 and 1 ending in 4 and 2, the
// result is 42; no display or no lit place gives -1.
int shown(Object display) {
    auto* d = display.get<SUJI_APP>();
    if (!d) return -1;
    std::string digits;
    for (int i = d->Counts; i >= 1; --i) {
        const Object place = d->SUJI[static_cast<std::size_t>(i)];
        if (!place.active_self()) continue;
        digits += texture_name(place.get<UiImage>()->texture).back();
    }
    return digits.empty() ? -1 : std::stoi(digits);
}

void StageFixture::SetUp() {
    // The flags and the banner list are the fixture's own engine's: every test starts clean.
    engine.set_store(&store);
    engine.set_adverts(&ads);
    engine.add_frame_service(&ads);
    engine.set_game_services(&services);
    engine.set_service_settings(default_service_settings());
    engine.world().set_observer(&log);
    register_scenes(engine);
}

void StageFixture::TearDown() {
    engine.world().set_observer(nullptr);
    engine.remove_frame_service(&ads);
}

void StageFixture::load(bool time_stage, const Rows& start) {
    ASSERT_TRUE(engine.load_now(time_stage ? "TimeGame" : "MedalGame"));
    // The draws are queued before the first step, which must use up all of them; the check at the
    // end catches a mismatch.
    for (const std::string& row : start)
        for (char ch : row) engine.play_random().script_one(ch - '0');
    log.clear();
    engine.step_frame();
    b = find_object("Board").get<SufiaData>();
    ASSERT_NE(b, nullptr);
    field = b->coinMain();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(engine.play_random().scripted_left(), 0u) << "the set-up drew a different number of times";
}

void StageFixture::board_from_rows(const Rows& rows) {
    using board_rules::kSide;
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSide));
    for (int r = 0; r < kSide; ++r) {
        ASSERT_EQ(rows[r].size(), static_cast<std::size_t>(kSide));
        for (int c = 0; c < kSide; ++c) {
            // Cells count from 1, row by row: row 0 column 0 is cell 1, and row 1 starts at kSide
            // + 1.
            const int cell = kSide * r + c + 1;
            const int colour = rows[r][c] - '0';
            b->sufiaColor[cell] = colour;
            b->sufiaNomalSet(cell, colour);
            sphere(cell).set_active(colour != 0);
        }
    }
}

Rows StageFixture::rows() const {
    using board_rules::kSide;
    Rows out(kSide, std::string(kSide, '0'));
    for (int cell = 1; cell <= board_rules::kCells; ++cell)
        out[(cell - 1) / kSide][(cell - 1) % kSide] = static_cast<char>('0' + b->sufiaColor[cell]);
    return out;
}

// Scripts positions in the pool, not colours: with pool {3, 5, 2}, colour 5 queues 2. An empty
// pool means the board's current one.
void StageFixture::script_colours(const std::vector<int>& colours, std::vector<int> pool) {
    if (pool.empty())
        for (int i = 1; i <= b->colorCount; ++i) pool.push_back(b->colorSoat[i]);
    for (int colour : colours) {
        int position = 0;
        for (std::size_t i = 0; i < pool.size(); ++i)
            if (pool[i] == colour) position = static_cast<int>(i) + 1;
        ASSERT_NE(position, 0) << "colour " << colour << " is not in the pool";
        engine.play_random().script_one(position);
    }
}

void StageFixture::script_full_refill(const Rows& rows, std::vector<int> pool) {
    std::vector<int> colours;
    // Queues the bottom row first, each row left to right.
    for (int r = 4; r >= 0; --r)
        for (char ch : rows[static_cast<std::size_t>(r)]) colours.push_back(ch - '0');
    script_colours(colours, std::move(pool));
}

void StageFixture::settle(double seconds) {
    ASSERT_TRUE(step_until(seconds, [&] {
        return !b->ScriptOnline && !b->clearing && !b->sufiaMoves[1] && !b->sufiaMoves[2] && !b->sufiaMoves[3] &&
               !b->sufiaMoves[4];
    })) << "the board did not settle";
}

void StageFixture::animations_by_hand() {
    for (Object o : engine.world().objects())
        if (auto* a = o.get<Animator>()) a->on_clock = false;
}

void StageFixture::finish(Object o) {
    if (auto* a = o.get<Animator>()) a->finish();
}

std::string StageFixture::sphere_texture(int cell) const { return texture_name(sphere(cell).get<UiImage>()->texture); }

int StageFixture::music() const {
    // The lowest active track wins; 0 means none plays.
    for (int k = 1; k <= 4; ++k)
        if (field->BGM[static_cast<std::size_t>(k)].active_self()) return k;
    return 0;
}

void StageFixture::set_items(int i1, int i2, int i3) {
    store.set("item1", i1);
    store.set("item2", i2);
    store.set("item3", i3);
    b->ItemDsply();
}

}  // namespace sufia::boardtest
