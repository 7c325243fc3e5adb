/*
 * Changes the mute setting by editing single lines of the text, so the player's other lines keep
 * their wording and order. with_mute_setting() parses the text, finds the sound table, replaces or
 * inserts one line, and parses the result again before giving it out. save_mute_setting() resolves
 * the path, reads what is there, passes it through that function and swaps the result in by a
 * rename. The first step that fails ends the work with its reason.
 */
#include "runtime/config/SettingsWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "runtime/config/Config.h"

namespace sufia {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 1 << 20;  // as the loader

// The '\r' goes at the end too, since getline leaves it on the lines of a CRLF file.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "[name]" with optional blanks and a trailing comment; "" when the line is no table header.
std::string header_name(std::string_view line) {
    std::string_view s = trim(line);
    // A second '[' opens an array of tables in TOML, which is not the plain table wanted here.
    if (s.size() < 2 || s.front() != '[' || s[1] == '[') return "";
    const std::size_t close = s.find(']');
    if (close == std::string_view::npos) return "";
    std::string_view rest = trim(s.substr(close + 1));
    if (!rest.empty() && rest.front() != '#') return "";
    // For "[ sound ]" close is 8, so seven characters from index 1 are taken and trimmed to
    // "sound".
    return std::string(trim(s.substr(1, close - 1)));
}

bool is_mute_line(std::string_view line) {
    std::string_view s = trim(line);
    if (s.substr(0, 4) != "mute") return false;
    s = trim(s.substr(4));
    // The '=' must come next after blanks: "mute=true" and "mute = true" match, while "muted =
    // true" leaves "d = true" and does not.
    return !s.empty() && s.front() == '=';
}

std::string errno_text() { return std::strerror(errno); }

}  // namespace

std::optional<std::string> with_mute_setting(std::string_view text, bool muted) {
    if (!parse_config(text, "settings").error.empty()) return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const std::string setting = std::string("mute = ") + (muted ? "true" : "false");

    // lines.size() stands for "no such table", as no line has that index.
    std::size_t section = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (header_name(lines[i]) == "sound") section = i;
    if (section == lines.size()) {
        // A blank line sets the new table apart, unless the text is empty or already ends in one.
        if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
        lines.emplace_back("[sound]");
        lines.emplace_back("# The M key turns the sound off and on; the game keeps its last state here.");
        lines.push_back(setting);
    } else {
        std::size_t at = section + 1;
        bool replaced = false;
        for (; at < lines.size(); ++at) {
            const std::string_view s = trim(lines[at]);
            // A mute key past the next header belongs to another table and must not be changed.
            if (!s.empty() && s.front() == '[') break;
            if (is_mute_line(lines[at])) {
                lines[at] = setting;
                replaced = true;
                break;
            }
        }
        // Right under the header the line belongs to this table, whatever follows it.
        if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section) + 1, setting);
    }
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    // Whatever the file held, the result must read back as the same settings with the new state.
    const Config check = parse_config(out, "settings");
    if (!check.error.empty() || check.muted != muted) return std::nullopt;
    return out;
}

std::string save_mute_setting(const std::filesystem::path& file, bool muted) {
    if (file.empty()) return "no settings file (neither $XDG_CONFIG_HOME nor $HOME is set)";
    std::error_code ec;
    // A linked settings file is written where the link points, and the link is kept.
    const std::filesystem::path target = std::filesystem::weakly_canonical(file, ec);
    if (ec) return "cannot resolve the path";
    std::string text;
    // A new file is for its owner alone; one that exists passes its own permission bits on below.
    mode_t mode = 0600;
    const std::filesystem::file_status st = std::filesystem::status(target, ec);
    if (std::filesystem::exists(st)) {
        if (!std::filesystem::is_regular_file(st)) return "not a regular file";
        // The size is checked before reading, so an oversized file is not loaded into memory.
        const std::uintmax_t size = std::filesystem::file_size(target, ec);
        if (ec || size > kMaxFileBytes) return "cannot read the file";
        std::ifstream in(target, std::ios::binary);
        if (!in) return "cannot read the file";
        std::ostringstream buf;
        buf << in.rdbuf();
        text = buf.str();
        struct stat info {};
        if (::stat(target.c_str(), &info) == 0) mode = info.st_mode & 0777;
        // The player made it read-only: it is theirs to keep so (a rename would replace it).
        if (!(mode & S_IWUSR)) return "the file is read-only, so it is left as it is";
    } else {
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) return "cannot create the folder " + target.parent_path().string();
    }
    const std::optional<std::string> updated = with_mute_setting(text, muted);
    if (!updated) return "the file is not valid settings, so it is left as it is";
    // The state is already there, so the file is not replaced.
    if (*updated == text) return "";

    std::string hidden = ".";  // appended piecewise: GCC 12 warns falsely on "." + name + suffix
    hidden.append(target.filename().string()).append(".XXXXXX");
    // The temporary file sits in the target's folder because rename cannot cross file systems.
    std::string temp = (target.parent_path() / hidden).string();
    // mkstemp writes the name it chose over the X's in temp, which rename and unlink then use.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return "cannot write in " + target.parent_path().string() + ": " + errno_text();
    std::string why;
    const char* p = updated->data();
    std::size_t left = updated->size();
    // An empty why means all went well so far; each later step but the close is skipped once it is
    // set.
    while (left > 0 && why.empty()) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) why = "cannot write: " + errno_text();
        else {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    // mkstemp creates the file with mode 0600, so the wanted bits are set before the rename makes
    // it visible under the real name.
    if (why.empty() && ::fchmod(fd, mode) != 0) why = "cannot set the file's mode: " + errno_text();
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (why.empty() && ::fsync(fd) != 0) why = "cannot flush: " + errno_text();
    if (::close(fd) != 0 && why.empty()) why = "cannot write: " + errno_text();
    if (why.empty() && ::rename(temp.c_str(), target.c_str()) != 0) why = "cannot replace the file: " + errno_text();
    // The old file is still in place after any failure, so only the temporary one has to go.
    if (!why.empty()) ::unlink(temp.c_str());
    return why;
}

}  // namespace sufia
