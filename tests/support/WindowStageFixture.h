#pragma once
// The board's stage fixture in a real window on SDL's off-screen driver (720 x 1280, so one
// canvas unit is one pixel), with presses made of real SDL mouse events and screenshots kept in
// the build folder. Skips where no OpenGL 3.3 context exists.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/WindowHost.h"
#include "runtime/input/UiPointer.h"
#include "runtime/render/Layout.h"
#include "runtime/render/Renderer.h"
#include "tests/support/StageFixture.h"

namespace sufia::boardtest {

struct WindowStageFixture : StageFixture {
    static constexpr Size kWindow{720, 1280};
    std::unique_ptr<WindowHost> host;
    Size window = kWindow;   // a test may open a smaller one (a phone's width in CSS pixels)
    bool fill_tall = false;  // = false: letterboxed; true: a taller window is filled, as a phone's page

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        StageFixture::SetUp();
        WindowHostOptions opt;
        opt.window.size = window;
        opt.fill_tall = fill_tall;
        opt.window.hidden = true;
        opt.fixed_steps = true;
        opt.adverts = &ads;
        std::string error;
        host = WindowHost::open(engine, opt, error);
        if (!host) GTEST_SKIP() << "no window with an OpenGL 3.3 core context here: " << error;
    }
    void TearDown() override {
        host.reset();
        StageFixture::TearDown();
        SDL_Quit();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(host->frame());
    }
    void push_mouse(Uint32 type, Vec2 canvas) {
        const Vec2 p = from_canvas(window, canvas);
        SDL_Event e{};
        e.type = type;
        const int x = static_cast<int>(p.x), y = window.h - 1 - static_cast<int>(p.y);
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    // A press acts only on what has been in sight a settle time before it began (the second
    // tap of a double tap never acts on what the first opened): as a person would.
    void tap(Vec2 canvas) {
        SDL_Delay(UiPointer::kSettleMs + 20);
        push_mouse(SDL_MOUSEMOTION, canvas);
        push_mouse(SDL_MOUSEBUTTONDOWN, canvas);
        push_mouse(SDL_MOUSEBUTTONUP, canvas);
        frames(1);
    }
    FramePixels shot(const std::string& file) {
        FramePixels f = host->capture();
        EXPECT_EQ(write_png(std::string(SUFIA_TEST_OUTPUT_DIR) + "/" + file, f), "");
        return f;
    }
};

}  // namespace sufia::boardtest
