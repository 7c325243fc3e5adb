#pragma once
// One game per save: an advisory lock (flock) on `<save>.lock` beside the save, taken by the
// game that saves there and held for its whole run. A second game on the same save finds it
// held and plays without saving, so the last to exit never writes over the other's coins. The
// kernel drops the lock when its process ends, however it ends: a game that died never locks
// the next one out. (The page takes the browser's own lock instead, see app/web.)

#include <filesystem>

namespace sufia {

class SaveLock {
public:
    SaveLock() = default;
    // Takes the lock of the save file `save` (its lock file is made for the player alone, a
    // link there is never followed). held() when it is this game's, other_game() when another
    // game holds it; neither when no lock can be had (a read-only folder): the save's own
    // checks decide then.
    static SaveLock take(const std::filesystem::path& save);
    // Whether another game holds the lock of `save` now; makes nothing.
    static bool taken_by_other(const std::filesystem::path& save);

    SaveLock(SaveLock&& o) noexcept : fd_(o.fd_), other_(o.other_) { o.fd_ = -1; }
    SaveLock& operator=(SaveLock&& o) noexcept;
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    ~SaveLock();

    bool held() const { return fd_ >= 0; }
    bool other_game() const { return other_; }

private:
    int fd_ = -1;
    bool other_ = false;
};

std::filesystem::path lock_file_of(const std::filesystem::path& save);

}  // namespace sufia
