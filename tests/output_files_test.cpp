// The files the player names for the game to write (--screenshot, --record, --trace): what is
// not a regular file, or a new one, is refused at once with one line and a failing exit (a
// FIFO with no reader never holds the game), and a write that fails, a full disk included,
// is an error with a failing exit and leaves no cut file behind.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sufia {
namespace {

namespace fs = std::filesystem;

struct Ended {
    int code = -1;  // the exit code, or 128 + the signal that ended it
    std::string err;
    double seconds = 0;
};

// The game binary with `args`, `limit_bytes` the largest file it may write (0: no limit). It
// is killed after 60 s, so a run that waits for ever fails instead of hanging the suite.
Ended run_game(const fs::path& dir, const std::vector<std::string>& args, rlim_t limit_bytes = 0) {
    int e[2];
    if (::pipe(e) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(e[1], 2);
        ::close(e[0]);
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (limit_bytes) {
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails, as on a full disk
            const rlimit l{limit_bytes, limit_bytes};
            ::setrlimit(RLIMIT_FSIZE, &l);
        }
        ::alarm(60);
        std::vector<std::string> all = {SUFIA_EXE, "--data-dir", (dir / "data").string(), "--config",
                                        (dir / "settings.toml").string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(SUFIA_EXE, argv.data());
        ::_exit(127);
    }
    ::close(e[1]);
    Ended r;
    char buf[512];
    for (ssize_t n; (n = ::read(e[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<std::size_t>(n));
    ::close(e[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

struct OutputFiles : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sufia-outputs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::fclose(std::fopen((dir / "settings.toml").c_str(), "w"));
    }
    void TearDown() override { fs::remove_all(dir); }
};

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST_F(OutputFiles, WhatIsNotARegularFileIsRefusedAtOnceAndLeftAsItWas) {
    const fs::path fifo = dir / "fifo", read_fifo = dir / "read-fifo", target = dir / "target", link = dir / "link";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(read_fifo.c_str(), 0600), 0);
    std::fclose(std::fopen(target.c_str(), "w"));
    fs::create_symlink(target, link);
    fs::create_directories(dir / "folder");
    // A reader on the second FIFO the whole time: the game must not write into it either.
    const int reader = ::open(read_fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    struct Case {
        const char* what;
        fs::path file;
    } const cases[] = {
        {"a FIFO with no reader", fifo}, {"a FIFO with a reader", read_fifo},
        {"a device", "/dev/full"},       {"a link", link},
        {"a folder", dir / "folder"},
    };
    struct Option {
        const char* name;
        std::vector<std::string> args;  // the file goes last
        const char* says;
    } const options[] = {
        // A day's simulation first, were the file not checked before it.
        {"--screenshot", {"--stage", "WindowDemo", "--after", "86400", "--screenshot"}, "could not write the screenshot"},
        {"--record", {"--headless", "--seconds", "1", "--record"}, "cannot write the replay file"},
        {"--trace", {"--headless", "--seconds", "1", "--trace"}, "cannot write the trace file"},
    };
    for (const Option& o : options)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(o.name) + " to " + c.what);
            const auto before = fs::symlink_status(c.file).type();
            std::vector<std::string> args = o.args;
            args.push_back(c.file.string());
            const Ended r = run_game(dir, args);
            EXPECT_NE(r.code, 0) << r.err;
            EXPECT_LT(r.code, 128) << "ended by a signal";
            EXPECT_EQ(lines(r.err), 1) << r.err;
            EXPECT_NE(r.err.find(o.says), std::string::npos) << r.err;
            EXPECT_LT(r.seconds, 20.0) << "refused at once";
            EXPECT_EQ(fs::symlink_status(c.file).type(), before);
        }
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing was written into the FIFO";
    ::close(reader);
    EXPECT_EQ(fs::file_size(target), 0u) << "nothing was written through the link";
}

// A disk that takes no more (a file-size limit the picture does not fit in): the game says
// so and fails, and the cut picture is not left behind as if it were one.
TEST_F(OutputFiles, AScreenshotOnAFullDiskIsAnErrorAndLeavesNoCutPicture) {
    const fs::path shot = dir / "shot.png";
    const Ended r = run_game(dir, {"--stage", "WindowDemo", "--screenshot", shot.string(), "--after", "0.1"}, 4096);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("could not write the screenshot"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(shot)) << fs::file_size(shot) << " bytes left";
    // The same run with room writes the picture.
    const Ended ok = run_game(dir, {"--stage", "WindowDemo", "--screenshot", shot.string(), "--after", "0.1"});
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_GT(fs::file_size(shot), 4096u);
}

TEST_F(OutputFiles, AReplayOrTraceOnAFullDiskIsAnErrorAndLeavesNoCutFile) {
    for (const char* option : {"--record", "--trace"}) {
        SCOPED_TRACE(option);
        const fs::path file = dir / "out";
        const Ended r = run_game(dir, {"--headless", "--seconds", "20", option, file.string()}, 256);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("could not write"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(file));
        const Ended ok = run_game(dir, {"--headless", "--seconds", "20", option, file.string()});
        EXPECT_EQ(ok.code, 0) << ok.err;
        EXPECT_GT(fs::file_size(file), 256u);
        fs::remove(file);
    }
}

}  // namespace
}  // namespace sufia
