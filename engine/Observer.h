#pragma once
// An outside watcher of the running game (the headless simulator's statistics and checks).
// It sees what happens without taking part: it must not change the world from its calls.

#include "platform/Object.h"

namespace sufia {

class Observer {
public:
    virtual ~Observer() = default;
    virtual void activated(Object /*o*/) {}                        // o became active in the hierarchy
    virtual void spawned(Object /*root*/) {}                       // a copy of a template was made
    virtual void triggered(Object /*volume*/, Object /*body*/) {}  // before the volume hears it
};

}  // namespace sufia
