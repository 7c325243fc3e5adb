#include "runtime/store/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace sufia {

std::filesystem::path lock_file_of(const std::filesystem::path& save) {
    std::filesystem::path p = save;
    p += ".lock";
    return p;
}

SaveLock SaveLock::take(const std::filesystem::path& save) {
    SaveLock l;
    const int fd = ::open(lock_file_of(save).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return l;
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
        l.fd_ = fd;
        return l;
    }
    l.other_ = errno == EWOULDBLOCK;
    ::close(fd);
    return l;
}

bool SaveLock::taken_by_other(const std::filesystem::path& save) {
    const int fd = ::open(lock_file_of(save).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;  // no lock file: no game has saved here since it was made
    // A shared lock is refused only while a game holds its own.
    const bool other = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // drops the shared lock, if it was had
    return other;
}

SaveLock& SaveLock::operator=(SaveLock&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        other_ = o.other_;
        o.fd_ = -1;
    }
    return *this;
}

SaveLock::~SaveLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace sufia
