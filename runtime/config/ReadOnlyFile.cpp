/*
 * Reads a regular file through a raw descriptor and hands out no more than a set number of bytes.
 * open() resets the counters, checks kind and size, and sets the cap; read() moves done_ towards
 * it, and both read_all() and ReadOnlyFileBuf draw through read(). A 0 from read() can mean the
 * end, an error or the cap, which failed_ and over_cap_ tell apart.
 */
#include "runtime/config/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sufia {

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

ReadOnlyFile::Status ReadOnlyFile::open(const std::string& path, std::uintmax_t max_bytes) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    cap_ = max_bytes;
    done_ = 0;
    failed_ = over_cap_ = false;
    // Non-blocking, so opening a FIFO with no writer returns at once; fstat then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? Status::Missing : Status::Unreadable;
    struct stat st {};
    // Asked of the descriptor, not the path, so the file checked is the one that is read.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return Status::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Status::NotRegular;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        ::close(fd);
        return Status::TooLarge;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    return Status::Ok;
}

std::size_t ReadOnlyFile::read(char* buf, std::size_t n) {
    if (fd_ < 0 || failed_) return 0;
    if (done_ >= cap_) {
        // One byte more tells a file that has grown past the cap from one that ends there.
        char probe;
        ssize_t got;
        do got = ::read(fd_, &probe, 1);
        while (got < 0 && errno == EINTR);
        over_cap_ = got > 0;
        return 0;
    }
    // With a cap of 100000 and 65536 done, a request for 65536 shrinks to 34464. done_ therefore
    // never passes cap_, and the subtraction cannot wrap.
    n = static_cast<std::size_t>(std::min<std::uintmax_t>(n, cap_ - done_));
    for (;;) {
        const ssize_t got = ::read(fd_, buf, n);
        if (got >= 0) {
            done_ += static_cast<std::uintmax_t>(got);
            return static_cast<std::size_t>(got);
        }
        // A signal only repeats the read; another error sticks, and later calls return 0 at once.
        if (errno != EINTR) {
            failed_ = true;
            return 0;
        }
    }
}

ReadOnlyFile::Status ReadOnlyFile::read_all(std::string& out) {
    out.clear();
    char block[1 << 16];
    while (const std::size_t got = read(block, sizeof block)) out.append(block, got);
    if (failed_) return Status::Unreadable;
    if (over_cap_) return Status::TooLarge;
    return Status::Ok;
}

ReadOnlyFileBuf::int_type ReadOnlyFileBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::size_t got = file_.read(block_, sizeof block_);
    // A stream sees plain end of file here even after an error; failed() and over_cap() hold the
    // difference.
    if (got == 0) return traits_type::eof();
    setg(block_, block_, block_ + got);
    return traits_type::to_int_type(*gptr());
}

}  // namespace sufia
