// The scene authors' timers: what TimeActive switches and in which order, and when TimeDel
// removes or hides its object, across the wait boundary and re-activation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "frontend/TimeActive.h"
#include "frontend/TimeDel.h"

namespace sufia {
namespace {

// Records, in order, the activations and deactivations of the objects it sits on.
class Switches : public Behaviour<Switches> {
public:
    // Borrowed from the fixture and null until make sets it. Both hooks dereference it unchecked,
    // so it has to be set before the object first switches.
    std::vector<std::string>* log = nullptr;
    void on_activate() override { log->push_back("+" + object().name()); }
    void on_deactivate() override { log->push_back("-" + object().name()); }
};

// One timer with two overlapping lists: b is in both, and zero fills index 0 of both, so the log
// shows the order of the two passes as well as where each starts.
struct TimeActiveTest : ::testing::Test {
    Engine engine;
    std::vector<std::string> log;
    Object timer, zero, a, b, c;
    TimeActive* t = nullptr;

    void SetUp() override {
        engine.build([&] {
            auto make = [&](const char* name, bool active) {
                Object o = create_object(name);
                // Set before set_active, so a hook that this switch triggers already finds its
                // log.
                o.add<Switches>().log = &log;
                o.set_active(active);
                return o;
            };
            zero = make("zero", false);
            a = make("a", false);
            b = make("b", false);
            c = make("c", true);
            timer = create_object("timer");
            // Built inactive, so each test picks the moment the delay starts.
            timer.set_active(false);
            t = &timer.add<TimeActive>();
            t->Times = 2;
            // Indices 1 to OnCount are switched, so a count of 2 reaches a and b although the list
            // holds three objects.
            t->ActivOnObj = {zero, a, b};
            t->OnCount = 2;
            t->ActivOnOff = {zero, b, c};
            t->OffCount = 2;
        });
        // Drops whatever building the scene logged; the tests then compare only the timer's own
        // switches.
        log.clear();
    }
};

TEST_F(TimeActiveTest, AfterTheDelayActivationsComeFirstThenDeactivationsInIndexOrder) {
    timer.set_active(true);
    // 1.95 s and then 2.05 s in total bracket the 2 s delay.
    engine.advance(1.95);
    EXPECT_TRUE(log.empty());
    engine.advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"+a", "+b", "-b", "-c"}));
    EXPECT_FALSE(b.active_self()) << "in both lists: ends inactive";
    EXPECT_FALSE(zero.active_self()) << "element 0 is never touched";
}

TEST_F(TimeActiveTest, CountsBelowOneOrBeyondTheListSkipAndADeactivatedTimerStartsAfresh) {
    t->OnCount = 0;
    t->OffCount = 9;  // longer than the list: stops at its end
    timer.set_active(true);
    // The cut-off run and the 1.9 s below add up to 3.4 s. A first run that survived its
    // deactivation would fire 0.5 s into the second and fill the log too early.
    engine.advance(1.5);
    timer.set_active(false);  // the waiting run ends
    timer.set_active(true);
    engine.advance(1.9);
    EXPECT_TRUE(log.empty());
    engine.advance(0.15);
    EXPECT_EQ(log, (std::vector<std::string>{"-c"}));  // b was already inactive
}

struct TimeDelTest : ::testing::Test {
    Engine engine;
    Object self, hide, show;
    TimeDel* d = nullptr;

    // Both other objects are created each time but linked only for on_request; otherwise TimeDel
    // is left with its own object to act on.
    void make(int times, bool del, bool on_request) {
        engine.build([&] {
            hide = create_object("hide");
            show = create_object("show");
            show.set_active(false);
            self = create_object("self");
            self.set_active(false);
            d = &self.add<TimeDel>();
            d->Times = times;
            d->Del = del;
            if (on_request) {
                d->DelObject = hide;
                d->ActiveObject = show;
            }
        });
    }
};

TEST_F(TimeDelTest, HidesItselfTheDelayAfterEachActivation) {
    make(3, false, false);
    // The second round shows that the full 3 s wait starts again with a new activation.
    for (int round = 0; round < 2; ++round) {
        self.set_active(true);
        engine.advance(2.95);
        EXPECT_TRUE(self.active_self());
        engine.advance(0.1);
        EXPECT_FALSE(self.active_self());
        EXPECT_TRUE(self.alive());
    }
}

TEST_F(TimeDelTest, WithDelItRemovesItself) {
    make(1, true, false);
    self.set_active(true);
    engine.advance(1.05);
    EXPECT_FALSE(self.alive());
}

TEST_F(TimeDelTest, WithADelObjectNoTimerRunsAndTheRequestSwapsTheTwoObjects) {
    make(1, true, true);
    self.set_active(true);
    // Five times the delay, with Del set as well, so a timer that ran despite DelObject would have
    // removed the object by now.
    engine.advance(5);
    EXPECT_TRUE(self.alive());
    EXPECT_TRUE(self.active_self());
    // No frame is stepped before the checks, so the swap has to happen inside the call.
    d->timeDelObject();
    EXPECT_TRUE(show.active_self());
    EXPECT_FALSE(hide.active_self());
}

}  // namespace
}  // namespace sufia
