// The engine's contract as the game relies on it: routine timing and cancellation, checked
// handles, spawning, lookups, scene loads, random streams, animation events and triggers.

#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"

namespace sufia {
namespace {

// A component that records what its routines and hooks did.
class Probe : public Behaviour<Probe> {
public:
    // Routines, triggers and animation events write to the same list, so its order is the order in
    // which they happened.
    std::vector<std::string> log;
    int activations = 0, starts = 0, updates = 0;
    // Shared by all probes and owned by no scene object, which is why it can outlive a scene load.
    // Nothing resets it between tests.
    inline static int class_level = 0;

    void start() override { ++starts; }
    void on_activate() override { ++activations; }
    void update() override { ++updates; }
    void on_trigger_enter(Object other) override { log.push_back("enter:" + other.name()); }

    // The label is taken by value because the coroutine keeps its own copy of it across the wait.
    // A reference to the caller's temporary would dangle by the time the end is logged.
    Routine Tick(std::string label, double seconds) {
        log.push_back(label + ":begin");
        co_await wait(seconds);
        log.push_back(label + ":end");
    }
    // Each link starts a fresh run and then finishes, instead of looping. Chain(3) logs chain3,
    // chain2 and chain1, 0.1 s apart, and the last link starts nothing.
    Routine Chain(int left) {
        log.push_back("chain" + std::to_string(left));
        co_await wait(0.1);
        if (left > 1) start_routine(&Probe::Chain, left - 1);
    }
    // Takes the number bound to an animation event, so the log tells which event fired.
    void Hit(int n) { log.push_back("hit" + std::to_string(n)); }
};

struct EngineTest : ::testing::Test {
    Engine engine;
    Object obj;
    Probe* probe = nullptr;
    // Objects are made inside engine.build, so the probe has been activated once when a test
    // begins, but it has not started: that waits for the first frame.
    void SetUp() override {
        engine.build([&] {
            obj = create_object("probe");
            probe = &obj.add<Probe>();
        });
    }
};

TEST_F(EngineTest, RoutineRunsFirstStepAtOnceAndResumesOnlyOnceItsWaitHasPassed) {
    probe->start_routine(&Probe::Tick, std::string("a"), 1.0);
    // No frame has run yet, so the first step must have run inside start_routine itself.
    EXPECT_EQ(probe->log, (std::vector<std::string>{"a:begin"}));
    // Stops short of the 1.0 s wait. The next advance takes the total to 1.05 s, leaving a margin
    // of some frames on both sides of the deadline.
    engine.advance(0.95);
    EXPECT_EQ(probe->log.size(), 1u);
    engine.advance(0.1);
    EXPECT_EQ(probe->log.back(), "a:end");
}

TEST_F(EngineTest, OneSecondIsExactlySixtyFrames) {
    engine.advance(1.0);
    EXPECT_EQ(engine.frame(), 60);
    // A sixtieth of a second is not a whole number of microseconds (16,666.67), so this also
    // checks that rounding does not add up over the 60 frames.
    EXPECT_EQ(engine.now_us(), 1'000'000);
}

TEST_F(EngineTest, SameRoutineStartedTwiceRunsIndependently) {
    probe->start_routine(&Probe::Tick, std::string("x"), 0.5);
    engine.advance(0.2);
    probe->start_routine(&Probe::Tick, std::string("y"), 0.5);
    engine.advance(0.35);  // t = 0.55: x done, y not
    EXPECT_EQ(probe->log, (std::vector<std::string>{"x:begin", "y:begin", "x:end"}));
    engine.advance(0.2);
    EXPECT_EQ(probe->log.back(), "y:end");
}

TEST_F(EngineTest, RepeatingRoutineRestartsItselfAsNewRuns) {
    probe->start_routine(&Probe::Chain, 3);
    engine.advance(1.0);
    EXPECT_EQ(probe->log, (std::vector<std::string>{"chain3", "chain2", "chain1"}));
    // The three links need about 0.3 s, so after 1 s no run may be left in the scheduler.
    EXPECT_EQ(engine.world().scheduler().waiting(), 0u);
}

TEST_F(EngineTest, DeactivatingEndsWaitingRunsForGood) {
    probe->start_routine(&Probe::Tick, std::string("a"), 0.5);
    obj.set_active(false);
    // Both switches happen within one frame, so the run has to end at the deactivation itself, not
    // at a later check that would find the object active again.
    obj.set_active(true);  // coming back does not revive the run
    engine.advance(1.0);
    EXPECT_EQ(probe->log, (std::vector<std::string>{"a:begin"}));
}

TEST_F(EngineTest, DeactivatingAParentEndsItsChildrensRuns) {
    Object child;
    Probe* cp = nullptr;
    engine.build([&] {
        child = create_object("child", obj);
        cp = &child.add<Probe>();
    });
    cp->start_routine(&Probe::Tick, std::string("c"), 0.5);
    obj.set_active(false);
    // active() takes the parents into account while active_self() reports only the object's own
    // switch. The child is therefore off in the scene although nobody switched it off.
    EXPECT_FALSE(child.active());
    EXPECT_TRUE(child.active_self());
    engine.advance(1.0);
    // Only the c:begin entry is there: the child's run ended with its parent's deactivation.
    EXPECT_EQ(cp->log.size(), 1u);
}

TEST_F(EngineTest, DestroyEndsRunsAndEmptiesHandles) {
    probe->start_routine(&Probe::Tick, std::string("a"), 0.5);
    // A second handle to the same object. It must turn empty too, although only obj is passed to
    // destroy.
    Object copy = obj;
    destroy(obj);
    EXPECT_FALSE(copy);
    // Reading through an empty handle gives null or an empty string instead of failing.
    EXPECT_EQ(copy.get<Probe>(), nullptr);
    EXPECT_EQ(copy.name(), "");
    copy.set_active(true);  // harmless on an empty handle
    engine.advance(1.0);
    EXPECT_EQ(engine.world().scheduler().waiting(), 0u);
    EXPECT_FALSE(find_object("probe"));
}

TEST_F(EngineTest, StaleHandleStaysEmptyWhenItsSlotIsReused) {
    Object old = obj;
    destroy(obj);
    engine.step_frame();  // frees the slot
    Object fresh = create_object("fresh");
    // The index alone does not identify an object: old and fresh share a slot, yet only fresh
    // refers to something alive.
    EXPECT_EQ(fresh.index(), old.index());
    EXPECT_FALSE(old);
    EXPECT_TRUE(fresh);
}

TEST_F(EngineTest, ActivationHookRunsEachTimeAndStartOnceBeforeFirstUpdate) {
    // The build has already activated the probe, but start and update wait for the first frame.
    EXPECT_EQ(probe->activations, 1);
    EXPECT_EQ(probe->starts, 0);
    engine.step_frame();
    EXPECT_EQ(probe->starts, 1);
    EXPECT_EQ(probe->updates, 1);
    obj.set_active(false);
    engine.step_frame();
    EXPECT_EQ(probe->updates, 1);  // inactive objects are not updated
    obj.set_active(true);
    engine.step_frame();
    // The second activation runs the hook again but not start, which is done once in the
    // component's life.
    EXPECT_EQ(probe->activations, 2);
    EXPECT_EQ(probe->starts, 1);
}

TEST_F(EngineTest, LaterBuildActivatesOnlyWhatItMade) {
    // The probe from SetUp is already active. A build that activated the whole world again would
    // raise its count to 2.
    engine.build([&] { create_object("more").add<Probe>(); });
    EXPECT_EQ(probe->activations, 1);
    EXPECT_EQ(find_object("more").get<Probe>()->activations, 1);
}

TEST_F(EngineTest, SpawnCopiesTemplateAtMarkerWorldPose) {
    Object templ, marker;
    engine.build([&] {
        templ = create_template("coin");
        templ.set_tag("COIN");
        templ.add<Probe>();
        create_object("part", templ);
        Object base = create_object("base");
        base.set_position({10, 0, 0});
        base.set_rotation(from_euler_degrees(0, 90, 0));
        marker = create_object("marker", base);
        marker.set_local_position({0, 0, 2});  // 2 ahead of a base turned right: +x
    });
    EXPECT_TRUE(find_all_with_tag("COIN").empty());  // templates are not in the scene
    Object c = spawn(templ, marker);
    ASSERT_TRUE(c);
    // The marker lies 2 along the base's forward axis, which the 90 degree yaw turns to +x, so the
    // world position is 10 + 2 = 12 on x and 0 on z. Copying the local position would give z = 2.
    EXPECT_NEAR(c.position().x, 12.f, 1e-4);
    EXPECT_NEAR(c.position().z, 0.f, 1e-4);
    EXPECT_NEAR(euler_degrees(c.rotation()).yaw, 90.f, 1e-3);
    EXPECT_EQ(c.tag(), "COIN");
    ASSERT_NE(c.get<Probe>(), nullptr);
    // The template was never active, so the copy's hook has run exactly once, in the spawn.
    EXPECT_EQ(c.get<Probe>()->activations, 1);
    EXPECT_TRUE(c.child("part"));
    EXPECT_EQ(find_all_with_tag("COIN").size(), 1u);
}

TEST_F(EngineTest, FindByNameAndTagSeeOnlyActiveObjectsAndCompareExactly) {
    Object a, b, c;
    engine.build([&] {
        a = create_object("a");
        a.set_tag("Zonbi");
        b = create_object("b");
        b.set_tag("Zonbi");
        c = create_object("c");
        c.set_tag("zonbi");
    });
    b.set_active(false);
    // b is left out because it is inactive, and c because its tag differs in case.
    EXPECT_EQ(find_all_with_tag("Zonbi"), (std::vector<Object>{a}));
    EXPECT_FALSE(find_object("b"));
    EXPECT_EQ(find_object("a"), a);
}

TEST_F(EngineTest, TagLookupFollowsRetagsDestroysAndReusedSlotsInSlotOrder) {
    Object a, b, c, templ;
    engine.build([&] {
        a = create_object("a");
        a.set_tag("Zonbi");
        b = create_object("b");
        b.set_tag("Zonbi");
        c = create_object("c");
        c.set_tag("COIN");
        templ = create_template("piece");
        templ.set_tag("Zonbi");
    });
    // The tags are exchanged after the build, so the lookup must drop a from one tag and add c to
    // the other. The template carries the tag as well but never appears in a result.
    c.set_tag("Zonbi");
    a.set_tag("COIN");
    EXPECT_EQ(find_all_with_tag("Zonbi"), (std::vector<Object>{b, c}));
    EXPECT_EQ(find_all_with_tag("COIN"), (std::vector<Object>{a}));
    destroy(b);
    // The destroyed object leaves the lookup at once, before the frame that frees its slot.
    EXPECT_EQ(find_all_with_tag("Zonbi"), (std::vector<Object>{c}));
    engine.step_frame();
    // The spawn takes b's freed slot, below c's: the lookup gives it first, as the scene's order does.
    const Object d = spawn(templ, Vec3{}, Quat{});
    EXPECT_EQ(find_all_with_tag("Zonbi"), (std::vector<Object>{d, c}));
    // An empty tag takes the object out of the lookup for its former tag.
    a.set_tag("");
    EXPECT_TRUE(find_all_with_tag("COIN").empty());
}

TEST(EngineScenes, LoadReplacesEveryObjectAndClassLevelValuesSurvive) {
    Engine engine;
    engine.register_scene("One", [] { create_object("first").add<Probe>(); });
    engine.register_scene("Two", [] { create_object("second"); });
    // load_now puts the scene in before it returns, unlike load_scene below, so the lookup can
    // follow without a frame.
    ASSERT_TRUE(engine.load_now("One"));
    Probe::class_level = 7;
    Object first = find_object("first");
    load_scene("Two");
    EXPECT_TRUE(first);  // replaced at the end of the frame, not at once
    engine.step_frame();
    EXPECT_FALSE(first);
    EXPECT_TRUE(find_object("second"));
    EXPECT_EQ(engine.scene_name(), "Two");
    EXPECT_EQ(Probe::class_level, 7);
}

TEST(EngineScenes, AsyncLoadReportsDoneWhenTheNewSceneIsIn) {
    Engine engine;
    engine.register_scene("One", [] { create_object("first"); });
    engine.register_scene("Two", [] { create_object("second"); });
    engine.load_now("One");
    SceneLoad load = load_scene_async("Two");
    EXPECT_FALSE(load.done());
    // Steps until the load reports done, for at most 10 frames. By then the new scene must already
    // have replaced the old one.
    ASSERT_TRUE(engine.step_until(10, [&] { return load.done(); }));
    EXPECT_TRUE(find_object("second"));
    EXPECT_FALSE(find_object("first"));
    // A scene name that was never registered gives a load that does not report done.
    EXPECT_FALSE(load_scene_async("Nowhere").done());
}

TEST(EngineRandom, ScriptedDrawsComeFirstAndStreamsAreSeparate) {
    // Both engines get the same seed, so a difference between their play streams can come only
    // from the draws made in between.
    Engine a(EngineConfig{42}), b(EngineConfig{42});
    // Scripted values are handed out first and use up nothing of the seeded sequence: after two of
    // them, a still matches b from its first seeded draw.
    a.play_random().script({3, 1});
    EXPECT_EQ(a.play_random().draw(1, 5), 3);
    EXPECT_EQ(a.play_random().draw(1, 5), 1);
    // Decoration draws never move the play stream.
    for (int i = 0; i < 100; ++i) b.decoration_random().draw(1, 10);
    std::vector<int> xa, xb;
    for (int i = 0; i < 50; ++i) {
        xa.push_back(a.play_random().draw(1, 151));
        xb.push_back(b.play_random().draw(1, 151));
    }
    EXPECT_EQ(xa, xb);
    for (int v : xa) {
        EXPECT_GE(v, 1);
        // The upper bound is exclusive, so draw(1, 151) gives 1 to 150.
        EXPECT_LT(v, 151);
    }
}

TEST(EngineRandom, DrawCoversTheRangeUniformly) {
    RandomStream r(7);
    int counts[6] = {};
    for (int i = 0; i < 60000; ++i) ++counts[r.draw(1, 7) - 1];
    // 60000 draws over six values give 10000 each. The standard deviation is about 91, so a
    // tolerance of 500 leaves ample room for chance yet would show a skewed range.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST_F(EngineTest, AnimatorFiresEventsAtMarkedTimesAndByHand) {
    Animator* anim = nullptr;
    engine.build([&] {
        anim = &obj.add<Animator>();
        // Events are chained to the clip with their time in seconds and the argument for Hit. The
        // second sits exactly on the clip's end and must fire too.
        anim->add_clip("Open", 1.0).on(0.5, &Probe::Hit, 1).on(1.0, &Probe::Hit, 2);
        anim->triggers = {{"Open", "Open"}};
    });
    engine.step_frame();
    anim->set_trigger("Open");
    // The clip is at 0.45 s, before the first mark. The next advance takes it to 0.55 s, past that
    // mark only.
    engine.advance(0.45);
    EXPECT_TRUE(probe->log.empty());
    engine.advance(0.1);
    EXPECT_EQ(probe->log, (std::vector<std::string>{"hit1"}));
    // With the clock off, finish ends the clip by hand: it fires the event still to come, without
    // repeating hit1.
    anim->on_clock = false;
    anim->finish();
    EXPECT_EQ(probe->log, (std::vector<std::string>{"hit1", "hit2"}));
    EXPECT_FALSE(anim->playing());
    EXPECT_EQ(anim->trigger_log(), (std::vector<std::string>{"Open"}));
}

TEST_F(EngineTest, DefaultClipReplaysOnEveryActivation) {
    Animator* anim = nullptr;
    engine.build([&] {
        anim = &obj.add<Animator>();
        anim->add_clip("burst", 0.2).on(0.2, &Probe::Hit, 9);
        anim->default_clip = "burst";
    });
    engine.advance(0.3);
    obj.set_active(false);
    obj.set_active(true);
    // Each advance of 0.3 s outlasts the 0.2 s clip. Two entries in total mean one play per
    // activation, with no looping in between.
    engine.advance(0.3);
    EXPECT_EQ(probe->log, (std::vector<std::string>{"hit9", "hit9"}));
}

TEST_F(EngineTest, TriggerVolumeIsToldWhichObjectEntered) {
    Object coin;
    engine.build([&] { coin = create_object("coin7"); });
    // The volume comes first and the entering object second. The hook runs on the volume's
    // components and is given the other object.
    engine.dispatch_trigger(obj, coin);
    EXPECT_EQ(probe->log, (std::vector<std::string>{"enter:coin7"}));
    obj.set_active(false);
    engine.dispatch_trigger(obj, coin);  // an inactive volume hears nothing
    EXPECT_EQ(probe->log.size(), 1u);
}

TEST(EngineMath, EulerRoundTripsIntoZeroTo360) {
    struct Case {
        float p, y, r;
    };
    for (Case c : {Case{10, 20, 0}, Case{-10, -30, 0}, Case{45, 320, 0}, Case{0, 0, 15}}) {
        const Euler e = euler_degrees(from_euler_degrees(c.p, c.y, c.r));
        // Angles come back in the range from 0 up to but not including 360, so the expected values
        // are normalized first: a pitch of -10 is read back as 350.
        EXPECT_NEAR(e.pitch, normalize_degrees(c.p), 1e-3);
        EXPECT_NEAR(e.yaw, normalize_degrees(c.y), 1e-3);
        EXPECT_NEAR(e.roll, normalize_degrees(c.r), 1e-3);
    }
    EXPECT_FLOAT_EQ(normalize_degrees(-0.5f), 359.5f);
    EXPECT_FLOAT_EQ(normalize_degrees(360.f), 0.f);
}

}  // namespace
}  // namespace sufia
