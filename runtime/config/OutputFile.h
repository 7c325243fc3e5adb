#pragma once
// A file the player names for the game to write (a replay, a trace, a screenshot): only a
// regular file, or a new one, is written. A FIFO, a device, a folder or a link in its place
// is refused at once (the file is opened without waiting, so a FIFO with no reader never
// holds the game, and without following a link); every write is checked, and so is the
// close, so a full disk is an error, never an empty or cut file reported as written. A file
// this made and could not finish is removed again.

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
    ~OutputFile();

    // "" when the file is open (and emptied), else a short reason.
    std::string open(const std::string& path);
    bool is_open() const { return fd_ >= 0; }
    // Appends; false (and the file is failed from then on) when the bytes cannot all be written.
    bool write(const void* data, std::size_t n);
    // Closes: "" when every byte is on its way to the disk, else the first failure.
    std::string finish();
    // Closes without finishing: a file this made is removed again (the work was given up).
    void discard();

private:
    int fd_ = -1;
    bool created_ = false;
    std::string path_;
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
