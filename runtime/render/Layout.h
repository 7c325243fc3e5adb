#pragma once
// Where the 720 x 1280 canvas sits in a window of any size, and where a UI object's rect
// lands on the canvas. Pure arithmetic, shared by drawing and pointer hit-testing.

#include <array>

#include "platform/Game.h"

namespace sufia {

inline constexpr float kCanvasWidth = 720, kCanvasHeight = 1280;

struct Size {
    int w = 0, h = 0;
    friend bool operator==(Size, Size) = default;
};

// A rect of whole pixels, origin bottom left (as OpenGL's viewport).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(PixelRect, PixelRect) = default;
};

// How the canvas sits in a target taller than its 9:16. Letterbox (the window's way): the
// largest rect of its aspect, centred, bars above and below. The page fills a phone's
// screen instead: the canvas at the full width, at the bottom where a 3D view reaches the
// canvas top (the stage: the view grows upward into the extra height, see WorldPass), else
// centred; pictures and views that reach a canvas edge are drawn on to the screen's edge.
// A target wider than 9:16 is letterboxed in every mode. Set by the renderer each frame.
enum class TallFit { Letterbox, Bottom, Centre };
void set_tall_fit(TallFit fit);
TallFit tall_fit();

// Where the canvas sits in the target (see TallFit); bars or drawn-on edges fill the rest.
PixelRect letterbox(Size target);
// The stretch of canvas y the whole target shows: 0..1280 when letterboxed, beyond it where
// the canvas fills a taller target.
struct CanvasSpan {
    float lo = 0, hi = kCanvasHeight;
    bool operator==(const CanvasSpan&) const = default;
};
CanvasSpan shown_span(Size target);
// A part of the canvas (canvas units) in the target's pixels.
PixelRect canvas_part(Size target, Rect part);
// A point of the target, in pixels from its bottom left, on the canvas (may lie outside it).
Vec2 to_canvas(Size target, Vec2 pixel);
Vec2 from_canvas(Size target, Vec2 canvas);

// The placement of a UI object: its world position is the pivot; scale and roll act about it.
struct UiPlacement {
    Vec2 pivot;
    Vec2 scale{1, 1};
    float cos_roll = 1, sin_roll = 0;

    static UiPlacement of(Object o);
    // Corners of a rect given relative to the pivot: bottom left, bottom right, top right,
    // top left, on the canvas.
    std::array<Vec2, 4> corners(Rect local) const;
    // The canvas point in the object's own frame (the inverse of corners).
    Vec2 to_local(Vec2 canvas) const;
    bool hits(Rect local, Vec2 canvas) const;
};

}  // namespace sufia
