#include "engine/Scheduler.h"

#include <vector>

namespace sufia {

Scheduler::~Scheduler() { kill_all(); }

void Scheduler::add(RoutineHandle h, Component* owner, std::int64_t wake_us) {
    entries_.emplace(std::pair{wake_us, seq_++}, Entry{h, owner});
}

void Scheduler::resume_due(std::int64_t now_us) {
    const std::uint64_t pass_start = seq_;
    // Resume one run at a time: a resumed run may end others (by deactivating their
    // objects), and those must not be resumed afterwards from a stale list.
    for (auto it = entries_.begin(); it != entries_.end() && it->first.first <= now_us;) {
        if (it->first.second >= pass_start) {
            ++it;
            continue;
        }
        RoutineHandle h = it->second.handle;
        entries_.erase(it);
        h.resume();
        it = entries_.begin();
    }
}

void Scheduler::kill(const Component* owner) {
    std::vector<RoutineHandle> doomed;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner == owner) {
            doomed.push_back(it->second.handle);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    for (RoutineHandle h : doomed) h.destroy();
}

void Scheduler::kill_all() {
    auto all = std::move(entries_);
    entries_.clear();
    for (auto& [key, e] : all) e.handle.destroy();
}

std::size_t Scheduler::waiting_for(const Component* owner) const {
    std::size_t n = 0;
    for (const auto& [key, e] : entries_) n += e.owner == owner;
    return n;
}

}  // namespace sufia
