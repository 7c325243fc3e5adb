#pragma once
// A row strip that follows the pointer while it is dragged, so the player sees the drag
// taken and its direction before the row slides on release. Display only: it moves the
// strip's picture and decides nothing about the slide.

#include "platform/Game.h"

namespace sufia {

class StripFollow : public Behaviour<StripFollow> {
public:
    float reach = 56;  // = 56; canvas units the strip may move either way

    void press();    // the strip's press: the pointer's x becomes the anchor
    void release();  // back to rest
    void update() override;

    float offset() const { return offset_; }

private:
    void place(float dx);
    bool held_ = false;
    float anchor_ = 0, offset_ = 0;
};

}  // namespace sufia
