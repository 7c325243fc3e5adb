#pragma once
// How the medal field looks: models on its build (floor, walls, pusher, slides), on the prize
// pieces, the treasure chests and the fever event; the cabinet round it; and the two
// cameras, framed on the upper half of the canvas. Looks only: no body, volume or marker is
// moved or resized here, and every model takes its size from the body it dresses, so the
// field's build can change without its looks falling out of step.

#include "scenes/StageField.h"

namespace sufia {

// The part of the canvas the field is drawn into: the upper half.
inline constexpr Rect kFieldViewport{0, 640, 720, 640};

void dress_field(const StageField& f);

}  // namespace sufia
