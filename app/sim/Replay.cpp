/*
 * Turns the text form of a replay into a Replay and back. read_replay_file opens a file under the
 * byte cap and hands it as a stream to parse_replay, which pulls one bounded line at a time,
 * splits it into words and fills the result by keyword. Errors travel as strings: an empty one
 * means success, and the first bad line ends the parse. Both parser and writer take input names
 * and argument ranges from input_name and input_range, so the two directions agree on what a kind
 * is called and whether it carries a number.
 */
#include "app/sim/Replay.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <string_view>

#include "frontend/FrontRules.h"
#include "runtime/config/ReadOnlyFile.h"

namespace sufia::sim {

namespace {

constexpr std::size_t kMaxLine = 256;
constexpr std::size_t kMaxInputs = 10'000'000;
// A day of play with an input on every fourth frame fits inside this (a bot's day takes a few
// megabytes); reading stops here, so a huge file never costs more than the inputs it could hold.
constexpr std::uint64_t kMaxBytes = kMaxReplayBytes;
constexpr std::size_t kMaxPieces = 20'000;  // as many as a saved field may hold
// The saved values a run may start from: the bank and the stored items.
bool start_key(const std::string& key) {
    // Any key outside this set makes the parser refuse the file, so a replay cannot set other
    // saved values.
    if (key == front_rules::kBankKey) return true;
    for (std::string_view k : front_rules::kItemKeys)
        if (key == k) return true;
    return false;
}

// The carriage return counts as blank, so files with CRLF line ends parse the same as those with
// plain newlines.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

// The words of a line, split at blanks.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        // Trailing blanks leave start equal to i, so no empty word is stored; a line of blanks
        // alone yields an empty vector, which the parser relies on to skip it.
        if (i > start) out.emplace_back(line, start, i - start);
    }
    return out;
}

// End means that nothing was left to read; an empty line in the middle of the text still comes
// back as Line.
enum class LineRead { Line, End, TooLong, TooLarge };

// The next line, without its newline, reading at most kMaxLine characters of it.
LineRead next_line(std::streambuf& in, std::string& line, std::uint64_t& bytes) {
    line.clear();
    for (auto c = in.sbumpc(); c != std::streambuf::traits_type::eof(); c = in.sbumpc()) {
        // The count includes newlines and belongs to the caller, so the cap covers the whole
        // stream and not one line.
        if (++bytes > kMaxBytes) return LineRead::TooLarge;
        if (c == '\n') return LineRead::Line;
        // Tested after the newline, so a line of exactly 256 characters passes and the 257th
        // character is what refuses it.
        if (line.size() == kMaxLine) return LineRead::TooLong;
        line.push_back(std::streambuf::traits_type::to_char_type(c));
    }
    // A last line without a newline still counts as a line; the call after it finds nothing and
    // returns End.
    return line.empty() ? LineRead::End : LineRead::Line;
}

template <class T>
bool number(const std::string& text, T& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    // The whole word must be consumed, so "12x" and "1.5" fail for an integer, as do an empty
    // word, a leading plus sign and a value too large for T.
    return ec == std::errc() && p == e;
}

}  // namespace

const char* input_name(InputKind k) {
    switch (k) {
    case InputKind::Tap: return "tap";
    case InputKind::SlideLeft: return "slide_left";
    case InputKind::SlideRight: return "slide_right";
    case InputKind::Rotate: return "rotate";
    case InputKind::Item: return "item";
    }
    // Reached only by a value outside the enum, since every enumerator returns above.
    return "?";
}

std::optional<InputKind> input_kind(const std::string& name) {
    // A new kind must join this list as well as the switches, or the parser will not recognise its
    // name.
    for (InputKind k : {InputKind::Tap, InputKind::SlideLeft, InputKind::SlideRight, InputKind::Rotate, InputKind::Item})
        if (name == input_name(k)) return k;
    return std::nullopt;
}

std::pair<int, int> input_range(InputKind k) {
    switch (k) {
    case InputKind::Tap: return {1, 25};
    case InputKind::SlideLeft:
    case InputKind::SlideRight: return {1, 5};
    case InputKind::Rotate: return {0, 0};
    case InputKind::Item: return {1, 3};
    }
    return {0, 0};
}

// Fills out as it goes, so after an error out holds whatever was read before the bad line; use it
// only when the returned string is empty.
std::string parse_replay(std::istream& in, Replay& out) {
    out = Replay{};
    std::string line;
    int n = 0, last_input_line = 0;
    std::uint64_t bytes = 0;
    bool have_stage = false, have_seed = false, have_seconds = false, ended = false;
    std::size_t pieces = 0;
    // A message quotes the file, so it shows only plain printable characters: a hostile file
    // cannot send control sequences to the terminal.
    auto fail = [&](std::string what) {
        // This holds whether char is signed or not: bytes above 0x7f are either negative, and so
        // below 0x20, or greater than 0x7e.
        for (char& c : what)
            if (c < 0x20 || c > 0x7e) c = '?';
        return "line " + std::to_string(n) + ": " + what;
    };
    std::streambuf* buf = in.rdbuf();
    if (!buf) return "empty file";
    for (;;) {
        const LineRead got = next_line(*buf, line, bytes);
        if (got == LineRead::End) break;
        // Counted before any check, so that messages name the offending line, numbered from 1.
        ++n;
        if (got == LineRead::TooLong) return fail("line too long");
        if (got == LineRead::TooLarge) return fail("file too large for a replay");
        if (ended) {
            if (split(line).empty()) continue;
            return fail("text after \"end\"");
        }
        const auto w = split(line);
        // This comes before blank lines are skipped, so the header must be the very first line.
        if (n == 1) {
            if (w.size() != 2 || w[0] != "sufia-replay") return fail("not a sufia replay");
            if (w[1] != "1") return fail("replay version " + w[1] + " is not supported");
            continue;
        }
        if (w.empty()) continue;
        const std::string& key = w[0];
        // The have_ flags are part of the conditions, so a repeated stage, seed or seconds line
        // falls through to the "unexpected" error instead of replacing the first value.
        if (key == "stage" && w.size() == 2 && !have_stage) {
            if (w[1] != "medal" && w[1] != "time") return fail("stage must be medal or time");
            out.stage = w[1];
            have_stage = true;
        } else if (key == "seed" && w.size() == 2 && !have_seed) {
            if (!number(w[1], out.seed)) return fail("bad seed");
            have_seed = true;
        } else if (key == "seconds" && w.size() == 2 && !have_seconds) {
            long long s = 0;
            if (!number(w[1], s) || s <= 0 || s > static_cast<long long>(kMaxSeconds))
                return fail("seconds must be a whole number from 1 to 86400");
            out.seconds = static_cast<double>(s);
            have_seconds = true;
        } else if (key == "start" && w.size() == 3) {
            std::int32_t v = 0;
            if (!start_key(w[1])) return fail("unknown saved value " + w[1]);
            if (!number(w[2], v)) return fail("bad saved value");
            // Unlike the single settings, a key may be given twice, and the last value stands.
            out.start[w[1]] = v;
        } else if (key == "field" && w.size() == 2 && !out.field) {
            StoredField f;
            if (!number(w[1], f.version)) return fail("bad field format");
            out.field = f;
        } else if (key == "piece" && w.size() >= 2) {
            // The game reads the piece itself when it lays the field; here it is only carried.
            if (!out.field) return fail("a piece before its \"field\" line");
            if (++pieces > kMaxPieces) return fail("too many pieces");
            // Words are joined by one space and each piece ends in a newline, so "piece 1   2"
            // adds "1 2" and a newline to the body; runs of blanks are not kept.
            for (std::size_t k = 1; k < w.size(); ++k) {
                if (k > 1) out.field->body += ' ';
                out.field->body += w[k];
            }
            out.field->body += '\n';
        } else if (key == "input" && (w.size() == 3 || w.size() == 4)) {
            Input i;
            const auto kind = input_kind(w[2]);
            if (!number(w[1], i.frame) || i.frame < 0) return fail("bad frame");
            if (!kind) return fail("unknown input " + w[2]);
            i.kind = *kind;
            const auto [lo, hi] = input_range(i.kind);
            // The range {0, 0} marks a kind without an argument, and i.arg then keeps its default
            // of 0.
            if (lo == 0 && hi == 0) {
                if (w.size() != 3) return fail("input " + w[2] + " takes no argument");
            } else if (w.size() != 4 || !number(w[3], i.arg) || i.arg < lo || i.arg > hi) {
                return fail("input " + w[2] + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi));
            }
            // Equal frames are allowed and keep their file order, so several inputs may share a
            // frame.
            if (!out.inputs.empty() && i.frame < out.inputs.back().frame) return fail("inputs out of order");
            if (out.inputs.size() >= kMaxInputs) return fail("too many inputs");
            out.inputs.push_back(i);
            // Remembered because n has moved on by the time the length check runs. With seconds 10
            // the latest frame accepted is 10 * 60 + 60 = 660, and 661 is refused.
            last_input_line = n;
        } else if (key == "end" && w.size() == 1) {
            ended = true;
        } else {
            return fail("unexpected \"" + line.substr(0, 40) + "\"");
        }
    }
    if (n == 0) return "empty file";
    if (!have_stage || !have_seed || !have_seconds) return "missing stage, seed or seconds";
    if (!ended) return "truncated: no \"end\" line";
    // Checked once the length is known, wherever its line stands; inputs are in order, so
    // the last one is the latest.
    if (!out.inputs.empty() && out.inputs.back().frame > static_cast<std::int64_t>(out.seconds * 60) + 60)
        return "line " + std::to_string(last_input_line) + ": input after the end of the run";
    return "";
}

std::string read_replay_file(const std::string& path, Replay& out) {
    ReadOnlyFile file;
    switch (file.open(path, kMaxBytes)) {
    case ReadOnlyFile::Status::Ok: break;
    case ReadOnlyFile::Status::NotRegular: return path + ": not a regular file";
    case ReadOnlyFile::Status::TooLarge: return path + ": file too large for a replay";
    case ReadOnlyFile::Status::Missing:
    case ReadOnlyFile::Status::Unreadable: return "cannot open " + path;
    }
    ReadOnlyFileBuf buf(file);
    // Declared after file and buf, so it is destroyed before what it reads from.
    std::istream in(&buf);
    std::string err = parse_replay(in, out);
    // The cap takes precedence over the parser's own message. A read failure is asked of the file
    // because the parser sees only the end of the characters.
    if (file.over_cap()) err = "file too large for a replay";
    else if (err.empty() && file.failed()) err = "cannot read the file";
    return err.empty() ? "" : path + ": " + err;
}

// Settings come first, then the field line ahead of its pieces, which the parser demands, and the
// inputs in stored order.
void write_replay(std::ostream& out, const Replay& r) {
    out << "sufia-replay 1\nstage " << r.stage << "\nseed " << r.seed << "\nseconds "
        << static_cast<long long>(r.seconds) << "\n";
    // The map iterates in key order, so equal replays give the same text.
    for (const auto& [k, v] : r.start) out << "start " << k << ' ' << v << "\n";
    if (r.field) {
        out << "field " << r.field->version << "\n";
        std::size_t at = 0;
        while (at < r.field->body.size()) {
            std::size_t nl = r.field->body.find('\n', at);
            // A final body line without a newline is still written; nl + 1 then passes the end and
            // stops the loop.
            if (nl == std::string::npos) nl = r.field->body.size();
            out << "piece " << r.field->body.substr(at, nl - at) << "\n";
            at = nl + 1;
        }
    }
    for (const Input& i : r.inputs) {
        out << "input " << i.frame << ' ' << input_name(i.kind);
        // The same test as in the parser, which refuses an argument on a kind that takes none.
        if (input_range(i.kind).second != 0) out << ' ' << i.arg;
        out << "\n";
    }
    out << "end\n";
}

}  // namespace sufia::sim
