/*
 * Layers a VFS over SQLite's default one and forwards file calls to it, with a check in front of
 * reads. SQLite opens a file through gated_open, which places the real file behind the wrapper,
 * and from then on reaches it through the method table. A read first asks ReadGate::admits(),
 * which consults the gate armed on the calling thread. The VFS is shared by the whole process and
 * registered once, while gates are per thread, so a deadline on one thread leaves the others'
 * reads alone.
 */
#include "runtime/store/ReadGate.h"

#include <sqlite3.h>

#include <cstddef>
#include <mutex>

#include "runtime/store/StopSignal.h"

namespace sufia {

namespace {

// The innermost gate armed on this thread; null lets reads through.
thread_local ReadGate* g_gate = nullptr;

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_gated{};
sqlite3_io_methods g_methods{};

// A file of the gated VFS: the system VFS's own file follows it in the same block.
struct GatedFile {
    // Must stay first: SQLite holds a pointer to this member, and the casts turn it back into the
    // whole GatedFile.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<GatedFile*>(f)->real; }

int gated_close(sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); }
int gated_read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
    // SQLite sees an ordinary I/O error, so a caller tells a refusal from a disk fault by
    // closed().
    if (!ReadGate::admits()) return SQLITE_IOERR_READ;
    return real_of(f)->pMethods->xRead(real_of(f), out, n, at);
}
int gated_write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
    return real_of(f)->pMethods->xWrite(real_of(f), in, n, at);
}
int gated_truncate(sqlite3_file* f, sqlite3_int64 size) { return real_of(f)->pMethods->xTruncate(real_of(f), size); }
int gated_sync(sqlite3_file* f, int flags) { return real_of(f)->pMethods->xSync(real_of(f), flags); }
int gated_file_size(sqlite3_file* f, sqlite3_int64* size) { return real_of(f)->pMethods->xFileSize(real_of(f), size); }
int gated_lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
int gated_unlock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xUnlock(real_of(f), level); }
int gated_check_reserved(sqlite3_file* f, int* out) {
    return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}
int gated_file_control(sqlite3_file* f, int op, void* arg) {
    return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int gated_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int gated_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
int gated_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real_of(f)->pMethods->xShmMap(real_of(f), region, size, extend, out);
}
int gated_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void gated_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int gated_shm_unmap(sqlite3_file* f, int remove) { return real_of(f)->pMethods->xShmUnmap(real_of(f), remove); }

int gated_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    auto* g = reinterpret_cast<GatedFile*>(f);
    // SQLite calls xClose whenever the methods are set, even after a failed open, so they stay
    // null unless the real file has its own.
    g->base.pMethods = nullptr;
    g->real = reinterpret_cast<sqlite3_file*>(g + 1);
    const int rc = g_real->xOpen(g_real, name, g->real, flags, out_flags);
    // Memory-mapped reads would pass no gate: the methods stop at version 2, so SQLite maps nothing.
    if (g->real->pMethods) g->base.pMethods = &g_methods;
    return rc;
}

void register_gated() {
    g_real = sqlite3_vfs_find(nullptr);
    g_gated = *g_real;  // the rest of the system VFS as it is (the calls look at no more than it does)
    g_gated.pNext = nullptr;
    g_gated.zName = "sufia-gated";
    // SQLite allocates this many bytes per file, which gives the real file its room right after
    // the wrapper.
    g_gated.szOsFile = static_cast<int>(sizeof(GatedFile)) + g_real->szOsFile;
    g_gated.xOpen = gated_open;
    g_methods = {2,
                 gated_close,
                 gated_read,
                 gated_write,
                 gated_truncate,
                 gated_sync,
                 gated_file_size,
                 gated_lock,
                 gated_unlock,
                 gated_check_reserved,
                 gated_file_control,
                 gated_sector_size,
                 gated_device,
                 gated_shm_map,
                 gated_shm_lock,
                 gated_shm_barrier,
                 gated_shm_unmap,
                 nullptr,
                 nullptr};
    // Zero keeps the system VFS as the default; a connection gets this one by name.
    sqlite3_vfs_register(&g_gated, 0);
}

}  // namespace

const char* gated_vfs_name() {
    static std::once_flag once;
    std::call_once(once, register_gated);
    return g_gated.zName;
}

// Gates nest like a stack, so they must be destroyed on the same thread in reverse order. While an
// inner gate is armed, the outer one's deadline is not looked at.
ReadGate::ReadGate(std::chrono::steady_clock::time_point deadline) : deadline_(deadline), outer_(g_gate) {
    g_gate = this;
}

ReadGate::~ReadGate() { g_gate = outer_; }

bool ReadGate::admits() {
    ReadGate* g = g_gate;
    if (!g) return true;
    // Closing is final for this gate. With a deadline 5 s away, a read let in at 4.9 s runs to its
    // end, and one at 5.1 s closes the gate and fails, as do later ones.
    if (!g->closed_ && (stop_requested() || std::chrono::steady_clock::now() > g->deadline_)) g->closed_ = true;
    return !g->closed_;
}

}  // namespace sufia
