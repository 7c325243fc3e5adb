// The camera drag on the field's touch panel: a held offset turns the camera until a window's
// edge and stops there; a step out of either window changes neither angle; leaving the panel
// ends the drag and coming back anchors a new one.

#include "field/Contol.h"
#include "field_fixture.h"

namespace sufia::fieldtest {
namespace {

struct FieldControl : FieldTest {
    Contol* c = nullptr;
    PointerArea* area = nullptr;
    void SetUp() override {
        FieldTest::SetUp();
        build();
        c = f.touch.get<Contol>();
        area = f.touch.get<PointerArea>();
    }
    void aim(float pitch, float yaw) { f.stageCam.set_rotation(from_euler_degrees(pitch, yaw, 0)); }
    Euler angles() { return euler_degrees(f.stageCam.rotation()); }
    void press(float x, float y) {
        engine.pointer().position = {x, y};
        engine.pointer().held = true;
        engine.pointer().pressed = true;
        area->on_enter();
        area->on_down();
    }
    // Signed distance from 0 of a normalised angle.
    static float signed_deg(float a) { return a > 180.f ? a - 360.f : a; }
};

TEST_F(FieldControl, StartSetsTheFieldOfViewTo50AndHidesTheTouchArea) {
    EXPECT_EQ(f.stageCam.get<Camera>()->field_of_view, 50.f);
    EXPECT_FALSE(c->TouchArea.active_self());
    area->on_enter();
    EXPECT_TRUE(c->TouchArea.active_self());
}

TEST_F(FieldControl, AHeldOffsetTurnsUntilTheWindowsEdgeAndStopsThere) {
    aim(0, 0);
    press(500, 400);
    engine.step_frame();
    EXPECT_NEAR(signed_deg(angles().yaw), 0.f, 1e-3f) << "no offset, no turn";
    engine.pointer().position = {790, 400};  // 3.22 degrees a frame: 15 steps stay inside
    float last = signed_deg(angles().yaw);
    int turning = 0;
    for (int i = 0; i < 40; ++i) {
        engine.step_frame();
        const float now = signed_deg(angles().yaw);
        if (now > last + 1e-3f) {
            EXPECT_NEAR(now - last, 200.f / 60.f * 290.f / 300.f, 1e-2f) << "300 px turn 200 degrees a second";
            ++turning;
        }
        last = now;
    }
    EXPECT_EQ(turning, 15);
    EXPECT_LE(last, 50.f + 1e-3f);
    EXPECT_GT(last, 50.f - 200.f / 60.f * 290.f / 300.f);
    EXPECT_NEAR(signed_deg(angles().pitch), 0.f, 1e-3f);
    EXPECT_NEAR(signed_deg(angles().roll), 0.f, 1e-3f);

    engine.pointer().position = {350, 400};  // left of the anchor: back it goes
    engine.step_frame();
    EXPECT_NEAR(signed_deg(angles().yaw), last - 100.f / 60.f, 1e-2f);
}

TEST_F(FieldControl, AStepOutOfEitherWindowChangesNeitherAngleWhileStepsToTheEdgeAreTaken) {
    struct Case {
        float pitch, yaw;  // where the camera is
        float dx, dy;      // pointer offset held for one frame
    };
    // 300 px offset is 3.33 degrees per frame; up lowers the pitch, right raises the yaw.
    for (Case k : {Case{49, 10, 0, -300}, Case{-49, 10, 0, 300}, Case{10, 48, 300, 0}, Case{10, -49, -300, 0},
                   Case{49, 49, 300, -300}}) {
        SCOPED_TRACE(testing::Message() << k.pitch << "/" << k.yaw << " by " << k.dx << "," << k.dy);
        aim(k.pitch, k.yaw);
        press(300, 300);
        engine.step_frame();  // the anchor; an accepted step of zero rebuilds the same angles
        const Quat before = f.stageCam.rotation();
        engine.pointer().position = {300 + k.dx, 300 + k.dy};
        engine.step_frame();
        EXPECT_EQ(f.stageCam.rotation(), before);
        area->on_exit();
    }
    // Steps that end just inside a window's edge are taken, both axes at once.
    struct Inside {
        float pitch, yaw, dx, dy;
        float to_pitch, to_yaw;
    };
    const float d = 200.f / 60.f;
    for (Inside k :
         {Inside{46, 0, 0, -300, 46 + d, 0}, Inside{-46, 0, 0, 300, -46 - d, 0}, Inside{0, 46, 300, 0, 0, 46 + d},
          Inside{0, -46, -300, 0, 0, -46 - d}, Inside{40, -40, 300, -300, 40 + d, -40 + d}}) {
        SCOPED_TRACE(testing::Message() << k.pitch << "/" << k.yaw << " by " << k.dx << "," << k.dy);
        aim(k.pitch, k.yaw);
        press(300, 300);
        engine.step_frame();
        engine.pointer().position = {300 + k.dx, 300 + k.dy};
        engine.step_frame();
        EXPECT_NEAR(signed_deg(angles().pitch), k.to_pitch, 1e-2f);
        EXPECT_NEAR(signed_deg(angles().yaw), k.to_yaw, 1e-2f);
        area->on_exit();
    }
}

TEST_F(FieldControl, LeavingThePanelEndsTheDragAndReturningAnchorsANewOne) {
    aim(0, 0);
    press(100, 100);
    engine.step_frame();
    engine.pointer().position = {400, 100};
    engine.step_frame();
    const float turned = signed_deg(angles().yaw);
    EXPECT_GT(turned, 3.f);
    area->on_exit();
    EXPECT_EQ(c->Zflg, 0);
    engine.advance(0.5);
    EXPECT_FLOAT_EQ(signed_deg(angles().yaw), turned) << "off the panel nothing turns";

    area->on_enter();  // back in with the button still held, 300 px right of the old anchor
    engine.step_frame();
    EXPECT_EQ(c->Zflg, 1);
    EXPECT_EQ(c->zahyoX, 400.f);
    EXPECT_NEAR(signed_deg(angles().yaw), turned, 1e-3f);

    engine.pointer().held = false;
    engine.pointer().released = true;
    engine.step_frame();
    EXPECT_EQ(c->Zflg, 0) << "a release ends the drag";
}

}  // namespace
}  // namespace sufia::fieldtest
