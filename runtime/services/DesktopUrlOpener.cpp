/*
 * Starts the opener program for an allowed address and returns without waiting for it, keeping the
 * child's pid so that its exit status can be collected later. Each open() reaps finished openers
 * first, then checks the address, then spawns. A refused address or a failed start returns false
 * and leaves the list of children as it was.
 */
#include "runtime/services/DesktopUrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace sufia {

namespace {

// The address as it may be shown on a terminal: non-printable bytes as '?', cut short.
std::string printable(std::string_view url) {
    std::string out;
    // The cut counts bytes: an address of 250 bytes gives its first 200 and then "...", 203
    // characters in all.
    for (char c : url.substr(0, 200)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7f) ? c : '?';
    }
    if (url.size() > 200) out += "...";
    return out;
}

}  // namespace

DesktopUrlOpener::~DesktopUrlOpener() { reap(); }

// With WNOHANG, waitpid returns 0 for an opener still running, so its pid stays listed and nothing
// blocks. ECHILD means there is no such child left to wait for; its pid is dropped too, or
// running() would go on counting it.
void DesktopUrlOpener::reap() {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](pid_t pid) {
                                       int status = 0;
                                       const pid_t r = waitpid(pid, &status, WNOHANG);
                                       return r == pid || (r < 0 && errno == ECHILD);
                                   }),
                    children_.end());
}

bool DesktopUrlOpener::open(std::string_view url) {
    reap();
    if (!url_allowed(url)) {
        std::fprintf(stderr, "sufia: refused to open \"%s\": only http and https addresses are opened\n",
                     printable(url).c_str());
        return false;
    }
    // A string_view need not end in a zero byte, which argv entries must, so the address is copied
    // first.
    const std::string address(url);
    std::vector<char*> argv{const_cast<char*>(command_.c_str()), const_cast<char*>(address.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener reads nothing from the game's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, command_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so strerror is given err and not errno.
    if (err != 0) {
        std::fprintf(stderr, "sufia: could not start %s to open \"%s\": %s\n", command_.c_str(), printable(url).c_str(),
                     std::strerror(err));
        return false;
    }
    children_.push_back(pid);
    return true;
}

}  // namespace sufia
