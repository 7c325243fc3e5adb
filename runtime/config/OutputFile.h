#pragma once
// A file the player names for the game to write (a replay, a trace, a screenshot), written
// whole or not at all. Only a regular file, or a new one, is replaced: a FIFO, a device, a
// folder or a link in its place is refused at once (nothing is opened there, so a FIFO never
// holds the game and no link is followed). The bytes go to a temporary file beside it, every
// write and the close checked, and only a finished file is renamed over the old one; a full
// disk, a failure, work given up or the game stopped by a signal leaves the old file as it was
// and no temporary file behind.

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

namespace sufia {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Gives the work up (discard) unless it was finished.
    ~OutputFile();

    // "" when the file can be written (its temporary file is open), else a short reason.
    std::string open(const std::string& path);
    bool is_open() const { return fd_ >= 0; }
    // Appends; false (and the file is failed from then on) when the bytes cannot all be written.
    bool write(const void* data, std::size_t n);
    // Puts the file in place: "" when every byte is on the disk under the file's name, else
    // the first failure (and the old file, if any, is as it was).
    std::string finish();
    // Gives the work up: the temporary file goes and the old file stays as it was.
    void discard();

private:
    int fd_ = -1;
    std::string path_, temp_;
    std::string failure_;
};

// A stream buffer onto an open OutputFile, written in blocks.
class OutputFileBuf : public std::streambuf {
public:
    explicit OutputFileBuf(OutputFile& f) : file_(f) { setp(block_, block_ + sizeof block_); }
    ~OutputFileBuf() override { sync(); }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    OutputFile& file_;
    char block_[1 << 16];
};

}  // namespace sufia
