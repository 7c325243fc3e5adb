// Assets made ahead of need on a worker: each name made once, handed over whole whoever asks
// first, and the lists the window host warms hold every sound the scenes play and every
// picture the stages draw (a name missing from them would be made on the stage's first frame).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/Prewarm.h"
#include "engine/Engine.h"
#include "runtime/render/UiList.h"
#include "runtime/store/SqliteStore.h"
#include "scenes/Registry.h"
#include "scenes/art/Art.h"
#include "scenes/sound/Clips.h"

namespace sufia {
namespace {

TEST(Prewarm, EveryNameIsMadeOnceAndHandedOverWholeWhoeverAsksFirst) {
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) names.push_back(std::to_string(i) + "n");
    std::atomic<int> made{0};
    auto make = [&](std::string_view n) {
        ++made;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        std::string out(n);
        out.push_back('!');
        return out;
    };
    {
        Prewarm<std::string> warm(make, names);
        // Asked for from the end backwards: the worker starts at the front, so early asks are
        // made here, late ones are picked up or waited for.
        for (auto it = names.rbegin(); it != names.rend(); ++it) EXPECT_EQ(warm.take(*it), *it + '!');
        EXPECT_EQ(warm.take("other"), "other!") << "a name off the list is made at once";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!warm.finished() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        EXPECT_TRUE(warm.finished());
        EXPECT_EQ(made.load(), 61) << "nothing made twice";
        EXPECT_EQ(warm.take("3n"), "3n!") << "a second ask makes it again";
    }
    // Dropped: what is left is freed, and later asks are made at once.
    {
        made = 0;
        Prewarm<std::string> warm(make, names);
        EXPECT_EQ(warm.take("0n"), "0n!");
        warm.drop_unclaimed();
        const int before = made.load();
        EXPECT_EQ(warm.take("59n"), "59n!");
        EXPECT_EQ(made.load(), before + 1);
    }
    // Polled (a host uploading a few a frame): handed over only once made, never made by the
    // caller; a name taken meanwhile, or off the list, never comes.
    {
        made = 0;
        Prewarm<std::string> warm(make, names);
        std::optional<std::string> got;
        EXPECT_EQ(warm.poll("other", got), Prewarm<std::string>::Poll::Never);
        EXPECT_EQ(warm.take("59n"), "59n!");
        std::vector<std::string> polled;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (const std::string& n : names) {
            Prewarm<std::string>::Poll p;
            while ((p = warm.poll(n, got)) == Prewarm<std::string>::Poll::NotYet &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            if (p == Prewarm<std::string>::Poll::Made) {
                polled.push_back(*got);
            } else {
                EXPECT_EQ(n, "59n") << "only the taken name is missing";
            }
            got.reset();
        }
        EXPECT_EQ(polled.size(), 59u);
        EXPECT_EQ(polled.front(), "0n!");
        EXPECT_EQ(made.load(), 60) << "nothing made twice";
        EXPECT_EQ(warm.poll("0n", got), Prewarm<std::string>::Poll::Never) << "handed over once";
        EXPECT_EQ(warm.handed_over(), 59u);
    }
    // Destroyed while the worker is busy: it stops between names and is joined.
    made = 0;
    { Prewarm<std::string> warm(make, names); }
    EXPECT_LT(made.load(), 60);
}

// On the way to a stage (title, menu), every picture the menu and the stages draw is either
// warmed or was made already for the title (or the menu), and so is every picture a stage
// names; and every sound of every scene is warmed.
TEST(Prewarm, TheHostsListsCoverEverySceneSoundAndEveryMenuAndStagePicture) {
    const std::vector<std::string> clips = synth::scene_clips();
    const std::set<std::string> clip_set(clips.begin(), clips.end());
    std::set<std::string> warmed, drawn_before, named_before;
    for (const std::vector<std::string>& list : {art::menu_names(), art::stage_names()})
        for (const std::string& n : list) EXPECT_TRUE(art::is_known(n) && warmed.insert(n).second) << n;
    for (const char* scene : {"Top", "TopMenu", "MedalGame", "TimeGame", "Credit", "VarkoCM", "WindowDemo"}) {
        SCOPED_TRACE(scene);
        SqliteStore store = SqliteStore::in_memory();
        Engine engine;
        engine.set_store(&store);
        register_scenes(engine);
        ASSERT_TRUE(engine.load_now(scene));
        const std::string s = scene;
        const bool front = s == "Top" || s == "TopMenu", checked = s != "Top" && (front || s.find("Game") != s.npos);
        for (int frame = 0; frame < 90; ++frame) {
            engine.step_frame();
            for (const UiEntry& e : ui_draw_list(engine.world())) {
                if (!e.image || !e.image->texture || e.image->tint.a <= 0) continue;
                const std::string& name = engine.texture_name(e.image->texture);
                if (checked && art::is_known(name)) {
                    EXPECT_TRUE(warmed.count(name) || drawn_before.count(name)) << name << " drawn in frame " << frame;
                }
                if (front) drawn_before.insert(name);
            }
        }
        for (std::uint32_t id = 1; !engine.sound_name(SoundClip{id}).empty(); ++id)
            EXPECT_TRUE(clip_set.count(engine.sound_name(SoundClip{id}))) << engine.sound_name(SoundClip{id});
        for (std::uint32_t id = 1; !engine.texture_name(Texture{id}).empty(); ++id) {
            const std::string& name = engine.texture_name(Texture{id});
            if (checked && !front) {
                EXPECT_TRUE(!art::is_known(name) || warmed.count(name) || named_before.count(name)) << name;
            }
            if (front) named_before.insert(name);
        }
    }
    EXPECT_EQ(clips.front().rfind("bgm_", 0), 0u) << "the heavy music loops first";
}

}  // namespace
}  // namespace sufia
