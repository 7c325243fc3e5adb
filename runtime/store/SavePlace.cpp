/*
 * Checks and prepares the places a save uses, through POSIX calls; most results are a short
 * reason, with an empty one meaning success. The store checks the folder first, resolves it, then
 * checks the file and its journals at the resolved path. It creates the file only if none exists,
 * and narrows its permissions once the save has proved usable.
 */
#include "runtime/store/SavePlace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sufia::save_place {

namespace {
std::string reason(int err) { return std::strerror(err); }
}  // namespace

std::string check_folder(const std::filesystem::path& dir_in, bool create) {
    const std::filesystem::path dir = dir_in.empty() ? std::filesystem::path(".") : dir_in;
    // Reasons are short (the window shows them); the caller names the place.
    struct stat st {};
    // stat follows links, so a linked folder is judged by its target.
    if (::stat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT || !create) return "the data folder: " + reason(errno);
        // Every missing folder on the way is made private: the save is nobody else's business.
        std::vector<std::filesystem::path> missing;
        // With only a present, a/b/c collects a/b/c and a/b, then stops at a. A relative path can
        // run out to empty, and the root is its own parent; both end the loop.
        for (std::filesystem::path p = dir; !p.empty(); p = p.parent_path()) {
            struct stat up {};
            if (::stat(p.c_str(), &up) == 0) break;
            missing.push_back(p);
            if (p == p.parent_path()) break;
        }
        // Walks the list backwards so that parents are made first. EEXIST is accepted because
        // another process may have made the folder meanwhile; the checks below judge what is
        // there.
        for (auto it = missing.rbegin(); it != missing.rend(); ++it)
            if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
                return "cannot make the data folder: " + reason(errno);
        if (::stat(dir.c_str(), &st) != 0) return "the data folder: " + reason(errno);
    }
    if (!S_ISDIR(st.st_mode)) return "the data folder is not a folder";
    if (st.st_uid != ::geteuid()) return "the data folder belongs to another user";
    if (st.st_mode & S_IWOTH) return "the data folder is writable by other users";
    return "";
}

std::filesystem::path real_folder(const std::filesystem::path& dir) {
    char buf[PATH_MAX];
    if (!::realpath(dir.empty() ? "." : dir.c_str(), buf)) return {};
    return buf;
}

FileCheck check_file(const std::filesystem::path& file) {
    FileCheck c;
    struct stat st {};
    // lstat looks at the link itself, so even one with no target is found. A missing file is no
    // refusal: exists simply stays false.
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno != ENOENT) c.refused = "the save file: " + reason(errno);
        return c;
    }
    c.exists = true;
    c.size = static_cast<std::uintmax_t>(st.st_size);
    if (S_ISLNK(st.st_mode)) c.refused = "the save file is a link";
    else if (!S_ISREG(st.st_mode)) c.refused = "the save file is not a file";
    return c;
}

std::string check_journal(const std::filesystem::path& file) {
    for (const char* suffix : {"-journal", "-wal"}) {
        std::filesystem::path journal = file;
        journal += suffix;
        struct stat st {};
        if (::lstat(journal.c_str(), &st) != 0) {
            if (errno == ENOENT) continue;
            return "the save's journal: " + reason(errno);
        }
        if (S_ISLNK(st.st_mode)) return "the save's journal is a link";
        if (!S_ISREG(st.st_mode)) return "the save's journal is not a file";
    }
    return "";
}

std::string create_private_file(const std::filesystem::path& file) {
    // O_EXCL joins the test for an existing name and the creation in one step, so a file that
    // appears after check_file() is never reused.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot make the save file: " + reason(errno);
    ::close(fd);
    return "";
}

// Best effort: a failure is not reported. Working through the descriptor means the file examined
// is the file changed.
void make_private(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // Drops the group and other bits and keeps the owner's: 0644 becomes 0600.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077)) ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);
}

}  // namespace sufia::save_place
