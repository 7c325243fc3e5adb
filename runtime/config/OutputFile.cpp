#include "runtime/config/OutputFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sufia {

namespace {
std::string reason(int err) { return std::strerror(err); }
}  // namespace

OutputFile::~OutputFile() {
    if (fd_ >= 0) discard();
}

std::string OutputFile::open(const std::string& path) {
    if (fd_ >= 0) discard();
    failure_.clear();
    path_ = path;
    temp_.clear();
    // What is there now, looked at without opening it (a FIFO, a device) or following it (a link).
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return reason(errno);
    if (exists && S_ISLNK(st.st_mode)) return "a link, not a regular file";
    if (exists && !S_ISREG(st.st_mode)) return "not a regular file";
    // A file the player may not write (made read-only, say) is left alone, rename or not.
    if (exists && ::access(path.c_str(), W_OK) != 0) return reason(errno);
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return reason(errno);
    // The new file gets the old one's permissions, or a new file's.
    mode_t mode = 0644;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return reason(err);
    }
    fd_ = fd;
    temp_ = std::move(temp);
    return "";
}

bool OutputFile::write(const void* data, std::size_t n) {
    if (fd_ < 0 || !failure_.empty()) return false;
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        // A write may take less than asked: with 100 bytes left and 60 taken, p moves on by 60 and
        // the loop asks for 40.
        const ssize_t got = ::write(fd_, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failure_ = got < 0 ? reason(errno) : "nothing written";
            return false;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

std::string OutputFile::finish() {
    if (fd_ < 0) return failure_;
    // On the disk before it takes the name: a crash after the rename never shows a cut file.
    if (failure_.empty() && ::fsync(fd_) != 0) failure_ = reason(errno);
    if (::close(fd_) != 0 && failure_.empty()) failure_ = reason(errno);
    fd_ = -1;
    if (failure_.empty() && ::rename(temp_.c_str(), path_.c_str()) != 0) failure_ = reason(errno);
    if (!failure_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    return failure_;
}

void OutputFile::discard() {
    // finish() unlinks only after a failure, so giving up is stored as one; an earlier reason is
    // kept.
    if (failure_.empty()) failure_ = "given up";
    finish();
}

OutputFileBuf::int_type OutputFileBuf::overflow(int_type c) {
    if (sync() != 0) return traits_type::eof();
    // An eof argument asks for a flush alone, so no character is stored.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int OutputFileBuf::sync() {
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    const bool ok = n == 0 || file_.write(pbase(), n);
    setp(block_, block_ + sizeof block_);
    return ok ? 0 : -1;
}

}  // namespace sufia
