#pragma once
// Reads of a save that end on time. SQLite's integrity check walks a whole file in one
// step of its virtual machine and looks at the progress handler only between B-tree pages,
// never along the overflow pages of a long record, so on a cold cache a large save ran for
// half a minute past its budget. Every save is opened through the VFS named here, a thin
// layer over the system's own: while a ReadGate is armed on a thread, each page that thread
// reads from disk first looks at the clock and at the stop request (StopSignal.h), and once
// either has come the read fails, so the check ends within one page read.

#include <chrono>

namespace sufia {

// The VFS to name when opening a save (registered on first use, never the default one).
const char* gated_vfs_name();

class ReadGate {
public:
    // Reads on this thread fail from `deadline` on, or once the game is asked to stop.
    explicit ReadGate(std::chrono::steady_clock::time_point deadline);
    ~ReadGate();
    ReadGate(const ReadGate&) = delete;
    ReadGate& operator=(const ReadGate&) = delete;

    // Whether a read on this thread has been refused since the gate was armed.
    bool closed() const { return closed_; }

    // Whether a read on this thread may go on now; false (and the gate closed) once it may not.
    static bool admits();

private:
    std::chrono::steady_clock::time_point deadline_;
    bool closed_ = false;
    ReadGate* outer_;
};

}  // namespace sufia
