/*
 * Writes a regular file through a raw descriptor and keeps the first failure until the end. open()
 * creates the file or empties the one there and notes which in created_; write() stores a failure
 * that blocks later writes; finish() closes, reports it, and after a failure unlinks a file that
 * open() created. OutputFileBuf gathers bytes in a block in front of write(), so its sync() has to
 * run before finish().
 */
#include "runtime/config/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sufia {

namespace {
std::string reason(int err) { return std::strerror(err); }
}  // namespace

OutputFile::~OutputFile() {
    if (fd_ >= 0) finish();
}

std::string OutputFile::open(const std::string& path) {
    if (fd_ >= 0) finish();
    failure_.clear();
    path_ = path;
    created_ = false;
    // Made new when nothing is there, so the game knows it may remove it again.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd >= 0) {
        created_ = true;
    } else if (errno == EEXIST) {
        fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        // A FIFO with no reader: opening it to write without waiting fails with ENXIO.
        if (fd < 0 && errno == ENXIO) return "not a regular file";
        if (fd < 0 && errno == ELOOP) return "a link, not a regular file";
    }
    if (fd < 0) return reason(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return "not a regular file";
    }
    // Emptied only now that fstat has shown a regular file; O_TRUNC in the open call would come
    // before that check.
    if (!created_ && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return reason(err);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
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
    if (::close(fd_) != 0 && failure_.empty()) failure_ = reason(errno);
    fd_ = -1;
    if (!failure_.empty() && created_) ::unlink(path_.c_str());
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
