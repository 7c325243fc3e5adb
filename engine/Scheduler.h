#pragma once
// Scheduler: owns the suspended frames of timed routines, ordered by (wake time, start order)
// so that resumption is deterministic. A resume pass only resumes runs that were waiting when
// the pass began; a run that waits again inside the pass is resumed on a later frame.

#include <cstdint>
#include <map>
#include <utility>

#include "platform/Routine.h"

namespace sufia {

class Scheduler {
public:
    ~Scheduler();
    void add(RoutineHandle h, Component* owner, std::int64_t wake_us);
    void resume_due(std::int64_t now_us);
    void kill(const Component* owner);  // destroys every waiting run of that component
    void kill_all();
    std::size_t waiting() const { return entries_.size(); }
    std::size_t waiting_for(const Component* owner) const;

private:
    struct Entry {
        RoutineHandle handle;
        Component* owner;
    };
    std::map<std::pair<std::int64_t, std::uint64_t>, Entry> entries_;
    std::uint64_t seq_ = 0;
};

}  // namespace sufia
