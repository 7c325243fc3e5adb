#pragma once
// The calling thread's CPU time in milliseconds: step times on a machine whose cores are shared
// count the work, not the waits for a core.

#include <ctime>

namespace sufia {

inline double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace sufia
