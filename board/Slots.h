#pragma once
// Checked access to the scene's lists. The lists come from the scene and may be shorter than
// the rules expect; an element that is not there reads as an empty handle or texture, which
// every caller then skips, exactly like an unset scene field.

#include <cstddef>
#include <vector>

#include "board/BoardRules.h"
#include "platform/Game.h"

namespace sufia::slots {

template <class T>
T at(const std::vector<T>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : T{};
}

// Shows an animation object from its start: an object that is still playing an earlier run is
// switched off first, so that every activation plays its clip from the beginning.
inline void replay(Object o) {
    if (o.active_self()) o.set_active(false);
    o.set_active(true);
}

inline constexpr int kFlights = 4;    // flight icons (SufiaData::sufiaMov), slots 1..4
inline constexpr int kFireworks = 4;  // fireworks (SufiaData::hanabi), slots 1..4

inline constexpr bool isCell(int c) { return c >= 1 && c <= board_rules::kCells; }

}  // namespace sufia::slots
