#pragma once
// smoalscorebd: a small per-cell board that hides itself when its animation says so.

#include "platform/Game.h"

namespace sufia {

class smoalscorebd : public Behaviour<smoalscorebd> {
public:
    void Dels() { object().set_active(false); }
};

}  // namespace sufia
