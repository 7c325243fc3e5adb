// The files the player names for the game to write (--screenshot, --record, --trace): what is
// not a regular file, or a new one, is refused at once with one line and a failing exit (a
// FIFO with no reader never holds the game); a file is written whole or not at all, so a write
// that fails (a full disk) or a stop signal mid-run leaves the old file as it was, no cut file
// and no temporary file behind.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace sufia {
namespace {

namespace fs = std::filesystem;

struct Ended {
    int code = -1;  // the exit code, or 128 + the signal that ended it
    std::string err;
    double seconds = 0;
};

// The game binary with `args` in a child, `limit_bytes` the largest file it may write (0: no
// limit), its stderr on a pipe. It is killed after 60 s, so a run that waits for ever fails
// instead of hanging the suite.
struct Game {
    pid_t pid = -1;
    int err_fd = -1;
    std::chrono::steady_clock::time_point start;
};

Game start_game(const fs::path& dir, const std::vector<std::string>& args, rlim_t limit_bytes = 0) {
    int e[2];
    if (::pipe(e) != 0) return {};
    Game g;
    g.start = std::chrono::steady_clock::now();
    std::fflush(stdout);
    g.pid = ::fork();
    if (g.pid == 0) {
        ::dup2(e[1], 2);
        ::close(e[0]);
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        ::setenv("TMPDIR", dir.c_str(), 1);  // a batch's own folder lands where the test can see it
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
    g.err_fd = e[0];
    return g;
}

Ended wait_game(const Game& g) {
    Ended r;
    char buf[512];
    for (ssize_t n; (n = ::read(g.err_fd, buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<std::size_t>(n));
    ::close(g.err_fd);
    int status = 0;
    ::waitpid(g.pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - g.start).count();
    return r;
}

Ended run_game(const fs::path& dir, const std::vector<std::string>& args, rlim_t limit_bytes = 0) {
    return wait_game(start_game(dir, args, limit_bytes));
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

std::string read_all(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The names in a folder, a temporary file left behind among them.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A full disk (a file-size limit far below what the run writes), with an old file in the place
// and with none: an error, the old file as it was, and nothing else left behind.
TEST_F(OutputFiles, AReplayOrTraceOnAFullDiskIsAnErrorAndLeavesTheOldFileAsItWas) {
    const fs::path file = dir / "out";
    for (const char* option : {"--record", "--trace"})
        for (const bool old : {true, false}) {
            SCOPED_TRACE(std::string(option) + (old ? " over an old file" : " to a new file"));
            if (old) std::ofstream(file) << "the old file, which must stay\n";
            const auto before = names_in(dir);
            const Ended r = run_game(dir, {"--headless", "--seconds", "20", option, file.string()}, 256);
            EXPECT_EQ(r.code, 2) << r.err;
            EXPECT_EQ(lines(r.err), 1) << r.err;
            EXPECT_NE(r.err.find("could not write"), std::string::npos) << r.err;
            EXPECT_EQ(names_in(dir), before) << "a temporary file was left behind";
            if (old) {
                EXPECT_EQ(read_all(file), "the old file, which must stay\n");
            } else {
                EXPECT_FALSE(fs::exists(file));
            }
            // The same run with room replaces it whole.
            const Ended ok = run_game(dir, {"--headless", "--seconds", "20", option, file.string()});
            EXPECT_EQ(ok.code, 0) << ok.err;
            EXPECT_GT(fs::file_size(file), 256u);
            EXPECT_EQ(read_all(file).back(), '\n');
            fs::remove(file);
        }
}

// Waits until a file whose name holds `part` shows in the folder: the run is under way.
bool appears(const fs::path& dir, const std::string& part) {
    for (int i = 0; i < 2000; ++i) {
        for (const std::string& n : names_in(dir))
            if (n.find(part) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The processes still running whose command line names the test's folder (the batch's runs).
int processes_naming(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string pid = e.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmd = read_all(e.path() / "cmdline");
        std::replace(cmd.begin(), cmd.end(), '\0', ' ');
        if (cmd.find(dir.string()) != std::string::npos && std::to_string(::getpid()) != pid) ++n;
    }
    return n;
}

// SIGTERM or SIGINT in the middle of a day-long run, alone or a batch of seeds: the game ends
// by that signal within a moment with one line, the old trace and replay stay as they were, no
// temporary file or folder is left, and no run of a batch outlives it.
TEST_F(OutputFiles, AStopSignalMidRunLeavesTheOldFilesAndEndsEveryRun) {
    const fs::path trace = dir / "run.csv", record = dir / "run.replay";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int signal;
    } const cases[] = {
        {"one run, SIGTERM", {"--record", record.string()}, SIGTERM},
        {"one run, SIGINT", {"--record", record.string()}, SIGINT},
        {"a batch, SIGTERM", {"--seeds", "1-6", "--jobs", "3"}, SIGTERM},
        {"a batch, SIGINT", {"--seeds", "1-6", "--jobs", "3"}, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(trace) << "the old trace\n";
        std::ofstream(record) << "the old replay\n";
        const auto before = names_in(dir);
        std::vector<std::string> args = {"--headless", "--seconds", "86400", "--trace", trace.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Game g = start_game(dir, args);
        // Under way: the trace's temporary file is there (a batch's, inside its own folder).
        ASSERT_TRUE(appears(dir, "run.csv.tmp-"));
        if (c.args[0] == "--seeds") {
            ASSERT_TRUE(appears(dir, "sufia-batch-"));
            for (int i = 0; i < 500 && processes_naming(dir) < 4; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_EQ(processes_naming(dir), 4) << "the batch and its three runs";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto asked = std::chrono::steady_clock::now();
        ::kill(g.pid, c.signal);
        const Ended r = wait_game(g);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        EXPECT_EQ(r.code, 128 + c.signal) << r.err;
        EXPECT_LT(took, 5.0);
        EXPECT_EQ(lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("stopped"), std::string::npos) << r.err;
        EXPECT_EQ(read_all(trace), "the old trace\n");
        EXPECT_EQ(read_all(record), "the old replay\n");
        EXPECT_EQ(names_in(dir), before) << "a temporary file or folder was left behind";
        EXPECT_EQ(processes_naming(dir), 0) << "a run outlived its batch";
    }
}

}  // namespace
}  // namespace sufia
