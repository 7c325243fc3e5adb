#pragma once
// A file named by the player (settings, a replay), opened for reading only when it is a
// regular file: a FIFO, a device or a folder is refused before any read could block on it or
// never end. Reads are capped, so a huge file costs no more memory than the cap.

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>

namespace sufia {

class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    enum class Status { Ok, Missing, Unreadable, NotRegular, TooLarge };
    // Opens `path`; a file larger than max_bytes is refused (TooLarge).
    Status open(const std::string& path, std::uintmax_t max_bytes);
    // Up to n bytes; 0 at the end, on an error, or once max_bytes have been read (so a file
    // that grows after opening is cut at the cap: read_all says TooLarge).
    std::size_t read(char* buf, std::size_t n);
    // The whole file into out; TooLarge when it grew past the cap while being read.
    Status read_all(std::string& out);
    bool failed() const { return failed_; }
    bool over_cap() const { return over_cap_; }

private:
    int fd_ = -1;
    std::uintmax_t cap_ = 0, done_ = 0;
    bool failed_ = false, over_cap_ = false;
};

// A stream buffer over an open ReadOnlyFile, read in blocks.
class ReadOnlyFileBuf : public std::streambuf {
public:
    explicit ReadOnlyFileBuf(ReadOnlyFile& f) : file_(f) {}

protected:
    int_type underflow() override;

private:
    ReadOnlyFile& file_;
    char block_[1 << 16];
};

}  // namespace sufia
