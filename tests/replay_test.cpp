// Replay files: what is written reads back the same, and every broken or hostile file is
// refused with a reason instead of being half-played.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/sim/Replay.h"

namespace sufia::sim {
namespace {

// Fills each field, writes it as text and parses that text back. A field added to Replay needs a
// value and a comparison here, or a loss in the file format would go unnoticed.
TEST(ReplayFile, WrittenReplayReadsBackTheSame) {
    Replay r;
    r.stage = "time";
    // 2^64 - 1, the largest seed a 64-bit unsigned field holds: a parser going through a signed or
    // floating-point number would not give it back.
    r.seed = 18446744073709551615ull;
    r.seconds = 300;
    r.start = {{"Coins", 250}, {"item3", 2}};
    // Two inputs share frame 80, so equal frames must be accepted and keep their order; only a
    // step backwards is refused. Rotate carries 0 because it has no argument in the file.
    r.inputs = {{0, InputKind::Tap, 7},
                {12, InputKind::Tap, 8},
                {40, InputKind::SlideLeft, 5},
                {80, InputKind::Rotate, 0},
                {80, InputKind::Item, 3}};
    std::stringstream s;
    write_replay(s, r);
    Replay back;
    // An empty string means success, anything else is the reason for refusal. The fields are worth
    // comparing only after success.
    ASSERT_EQ(parse_replay(s, back), "");
    EXPECT_EQ(back.stage, r.stage);
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.seconds, r.seconds);
    EXPECT_EQ(back.start, r.start);
    EXPECT_EQ(back.inputs, r.inputs);
}

TEST(ReplayFile, BrokenFilesAreRefusedWithAReason) {
    // A sound beginning without its "end" line. Cases built on it differ only in what they append,
    // so the refusal is due to that part.
    const std::string head = "sufia-replay 1\nstage medal\nseed 3\nseconds 60\n";
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "empty"},
        {"not a replay", "hello\n", "not a sufia replay"},
        {"future version", "sufia-replay 9\n", "not supported"},
        {"truncated", head + "input 1 tap 3\n", "truncated"},
        {"no seed", "sufia-replay 1\nstage medal\nseconds 60\nend\n", "missing"},
        {"bad stage", "sufia-replay 1\nstage ../../etc\n", "medal or time"},
        {"seconds absurd", "sufia-replay 1\nseconds 99999999999\n", "seconds"},
        {"seconds negative", "sufia-replay 1\nseconds -5\n", "seconds"},
        {"cell out of range", head + "input 1 tap 26\nend\n", "1 to 25"},
        {"row out of range", head + "input 1 slide_left 0\nend\n", "1 to 5"},
        {"unknown input", head + "input 1 explode 1\nend\n", "unknown input"},
        {"argument on rotate", head + "input 1 rotate 4\nend\n", "takes no argument"},
        {"frames backwards", head + "input 9 tap 1\ninput 3 tap 2\nend\n", "out of order"},
        {"negative frame", head + "input -1 tap 1\nend\n", "bad frame"},
        {"input past the end", head + "input 999999 tap 1\nend\n", "after the end"},
        {"input past the end, length given later",
         "sufia-replay 1\nstage medal\nseed 3\ninput 999999 tap 1\nseconds 60\nend\n", "line 4: input after the end"},
        {"unknown saved value", head + "start Gems 5\nend\n", "unknown saved value"},
        {"huge number", head + "start Coins 99999999999\nend\n", "bad saved value"},
        {"trailing junk", head + "end\nmore\n", "after \"end\""},
        {"long line", head + std::string(1000, 'x') + "\nend\n", "too long"},
        {"binary", std::string("sufia-replay 1\n\0\x01\x02", 18), "unexpected"},
        {"terminal codes", head + "\x1b[2J\x1b]0;owned\x07\r\n", "unexpected \"?[2J?]0;owned??\""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        Replay r;
        const std::string err = parse_replay(in, r);
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
    }
}

// An input stream that never ends: `head`, then `line` repeated for ever.
class Endless : public std::streambuf {
public:
    // The read area points into the members, not the parameters, which have been moved from by
    // then.
    Endless(std::string head, std::string line) : head_(std::move(head)), line_(std::move(line)) {
        setg(head_.data(), head_.data(), head_.data() + head_.size());
    }

protected:
    // Called when the read area is used up. It rewinds to the start of line_ and returns the first
    // character without consuming it, never end-of-file. line_ must not be empty, as the returned
    // character has to lie in the read area.
    int_type underflow() override {
        setg(line_.data(), line_.data(), line_.data() + line_.size());
        return traits_type::to_int_type(line_[0]);
    }

private:
    std::string head_, line_;
};

// A parser that reads to the end of its input before judging it would hang here. The two patterns
// need separate limits: one on the length of a line, one on the whole input, since blank lines are
// each short.
TEST(ReplayFile, EndlessInputIsRefusedAfterABoundedRead) {
    struct Case {
        const char* name;
        std::string pattern;
        const char* reason;
    };
    const Case cases[] = {
        {"one endless line", "x", "line 2: line too long"},
        {"endless blank lines", "\n", "too large"},
    };
    for (const Case& c : cases) {
        Endless source("sufia-replay 1\n", c.pattern);
        // The stream only borrows the buffer, so source is declared first and outlives it.
        std::istream in(&source);
        Replay r;
        const std::string err = parse_replay(in, r);
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
    }
}

TEST(ReplayFile, OnlyARegularFileOfSaneSizeIsRead) {
    const auto dir = std::filesystem::path(SUFIA_TEST_OUTPUT_DIR) / "replay-files";
    // A fifo left by an earlier run would make mkfifo fail.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto fifo = dir / "fifo.replay";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 1.5 GB of one line (sparse: it takes no room on the disk).
    const auto huge = dir / "huge.replay";
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // resize.
    std::ofstream(huge) << "sufia-replay 1\n";
    std::filesystem::resize_file(huge, 1536ull << 20);
    const auto good = dir / "good.replay";
    std::ofstream(good) << "sufia-replay 1\nstage time\nseed 9\nseconds 5\ninput 3 rotate\nend\n";

    struct Case {
        std::filesystem::path path;
        const char* reason;
    };
    const Case cases[] = {
        {dir / "none.replay", "cannot open"},
        {dir, "not a regular file"},
        {fifo, "not a regular file"},  // with no writer: opening it must not wait for one
        {huge, "too large"},
    };
    for (const Case& c : cases) {
        Replay r;
        const std::string err = read_replay_file(c.path.string(), r);
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.path << ": " << err;
    }
    // The counterpart to the refusals: an ordinary file in the same folder must still be read.
    Replay r;
    ASSERT_EQ(read_replay_file(good.string(), r), "");
    EXPECT_EQ(r.seed, 9u);
    ASSERT_EQ(r.inputs.size(), 1u);
    EXPECT_EQ(r.inputs[0].kind, InputKind::Rotate);
}

}  // namespace
}  // namespace sufia::sim
