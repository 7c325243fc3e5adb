#pragma once
// A game on a save in a folder of its own on disk, opened as the window opens it (a session
// on SqliteStore::open), and a second game beside it in a child process that reports what it
// said on stderr: two windows on one save, or a game killed at a chosen step.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/session/Session.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"

namespace sufia::disk {

namespace fs = std::filesystem;

inline fs::path fresh_folder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("sufia-disk-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all);
    return dir;
}

inline std::unique_ptr<Session> game_on(const fs::path& dir) {
    return std::make_unique<Session>(SqliteStore::open(dir / "progress.db"), SessionSetup{});
}

// The medal stage entered and its first step played; its field.
inline CoinMain* enter_medal(Session& game) {
    if (!game.start("medal")) return nullptr;
    game.engine().step_frame();
    return game.field();
}

// Leaves the stage through the menu, as the exit window does.
inline bool leave(Session& game) {
    SufiaData* b = game.board();
    if (!b) return false;
    b->MenuJump();
    return game.engine().step_until(200, [&] { return game.engine().scene_name() == "TopMenu"; });
}

inline std::string lines_of(int fd) {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

inline int count_lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Runs `body` in a child process whose stderr comes back as text; the child ends with the
// body's exit code (or is killed by it). Its wait status goes to `status`.
inline std::string in_child(const std::function<int()>& body, int& status) {
    int e[2];
    if (::pipe(e) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(e[0]);
        ::dup2(e[1], 2);
        ::_exit(body());
    }
    ::close(e[1]);
    std::string err = lines_of(e[0]);
    ::waitpid(pid, &status, 0);
    return err;
}

}  // namespace sufia::disk
