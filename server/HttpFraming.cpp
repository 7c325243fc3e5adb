/*
 * Turns the raw bytes of one HTTP request into a single canonical text, or refuses them with a
 * status and a reason. The caller passes step() a growing buffer that must begin at the same byte
 * each time, because pos_ and scanned_ are offsets into it that survive between calls. phase_
 * drives the work: step() finds the end of the head, parse_head() checks it and picks the next
 * phase, and a counted body is copied at once while a chunked one goes through chunks(). Headers
 * collect in out_ and body bytes in body_, and the two are joined only at the end.
 */
#include "server/HttpFraming.h"

#include <cstdint>

namespace sufia::server {

namespace {

// RFC 9110's tchar: the characters of a method or a header name.
bool tchar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~': return true;
    default: return false;
    }
}

// An empty string is no token, so a header line that starts with its colon is refused.
bool token(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!tchar(c)) return false;
    return true;
}

// A header value's bytes: visible characters, spaces, tabs and obs-text; no control bytes.
bool field_value(std::string_view v) {
    for (char ch : v) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control bytes.
        const auto c = static_cast<unsigned char>(ch);
        if (c != '\t' && (c < 0x20 || c == 0x7f)) return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Changes ASCII letters only, so the result does not depend on the process locale.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Splits a header line into its name and trimmed value; false when it is not one.
bool field_line(std::string_view line, std::string_view& name, std::string_view& value) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    name = line.substr(0, colon);  // a space before the colon makes the name no token
    value = trim(line.substr(colon + 1));
    return token(name) && field_value(value);
}

// Looks for one entry in a comma-separated list, ignoring case and surrounding blanks:
// "Keep-Alive, Upgrade" holds "keep-alive". The list is lowered but want is not, so want must be
// given in lower case.
bool has_token(std::string_view list, std::string_view want) {
    while (!list.empty()) {
        const auto comma = list.find(',');
        if (lower(trim(list.substr(0, comma))) == want) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

// A non-zero status_ makes the refusal final: step() returns Refused from then on until reset().
// Returning the state lets callers refuse and leave in one statement.
RequestFramer::State RequestFramer::refuse(int status, std::string why) {
    status_ = status;
    reason_ = std::move(why);
    return State::Refused;
}

// pos_ moves past the CRLF only when a line is complete, so an unfinished line is scanned again
// from its start on the next call. The line handed out is a view into in and excludes the CRLF. A
// false return has two meanings, which callers tell apart by bad_line_.
bool RequestFramer::line_at(std::string_view in, std::size_t max, std::string_view& line) {
    const std::size_t end = std::min(in.size(), pos_ + max + 2);
    for (std::size_t j = pos_; j < end; ++j) {
        if (in[j] == '\r') {
            // A CR that is the last byte received is not judged yet, since its LF may still be on
            // the way.
            if (j + 1 < in.size() && in[j + 1] != '\n') return bad_line_ = true, false;
        } else if (in[j] == '\n') {
            if (j == pos_ || in[j - 1] != '\r') return bad_line_ = true, false;
            line = in.substr(pos_, j - 1 - pos_);
            pos_ = j + 1;
            return true;
        }
    }
    // With max 256, the longest line takes 258 bytes with its CRLF, so 258 bytes without a line
    // end can no longer become one.
    if (in.size() - pos_ > max + 1) bad_line_ = true;  // too long to be a line of this kind
    return false;
}

RequestFramer::State RequestFramer::step(std::string_view in) {
    if (status_) return State::Refused;
    // Returning here keeps a repeated call from appending the length and body to out_ a second
    // time.
    if (phase_ == Phase::Done) return State::Ready;
    if (phase_ == Phase::Head) {
        // Blank lines before a request are skipped (a client may end a body with an extra CRLF).
        while (!started_ && pos_ < in.size()) {
            if (in[pos_] == '\r') {
                // pos_ stays on the CR, so the pair is looked at again once another byte is in.
                if (pos_ + 1 == in.size()) return State::NeedMore;
                if (in[pos_ + 1] != '\n') return refuse(400, "a bare CR in the request");
                pos_ += 2;
                // Each blank line takes two bytes: 32 of them reach 64 and pass, the 33rd makes 66
                // and is refused. This bounds what a client can send without ever starting a
                // request.
                if (pos_ > 64) return refuse(400, "blank lines instead of a request");
            } else if (in[pos_] == '\n') {
                return refuse(400, "a bare LF in the request");
            } else {
                started_ = true;
                scanned_ = pos_;
            }
        }
        if (!started_) return State::NeedMore;
        const std::size_t start = pos_;
        // Resumes at scanned_, so a head arriving in small pieces is not scanned from its start on
        // each call. The first byte is neither CR nor LF, which keeps the look back at in[i - 1]
        // inside the request.
        for (std::size_t i = scanned_; i < in.size(); ++i) {
            if (i - start >= limits_.head_bytes) return refuse(431, "the request's headers are too large");
            if (in[i] == '\r') {
                if (i + 1 == in.size()) break;  // looked at again with the next byte
                if (in[i + 1] != '\n') return refuse(400, "a bare CR in the request");
            } else if (in[i] == '\n') {
                if (in[i - 1] != '\r') return refuse(400, "a bare LF in the request");
                // An LF two bytes before this one means the line between them is empty, as in
                // "\r\n\r\n", and so the head ends here.
                if (i >= start + 3 && in[i - 2] == '\n') {
                    pos_ = i + 1;
                    // parse_head() answers NeedMore for an accepted head too; the phase_ it has
                    // set decides what runs below.
                    if (const State s = parse_head(in.substr(start, i + 1 - start)); s == State::Refused) return s;
                    break;
                }
            }
            scanned_ = i + 1;
        }
        if (phase_ == Phase::Head) return State::NeedMore;
    }
    if (phase_ == Phase::Body) {
        // Nothing is copied until the whole body is in, so body_left_ stays the full length across
        // calls.
        if (in.size() - pos_ < body_left_) return State::NeedMore;
        body_.assign(in.substr(pos_, body_left_));
        pos_ += body_left_;
        phase_ = Phase::Done;
    }
    if (phase_ != Phase::Done) {
        if (const State s = chunks(in); s != State::Ready) return s;
    }
    // Written last for every request, even one without a body, because parse_head() leaves the
    // client's own Content-Length and Transfer-Encoding out of out_.
    out_ += "Content-Length: " + std::to_string(body_.size()) + "\r\n\r\n";
    out_ += body_;
    body_.clear();
    return State::Ready;
}

// Expects the head with its closing blank line. It copies accepted headers to out_ as it goes and
// chooses the phase only after all of them are read, since the framing rules depend on
// combinations of headers.
RequestFramer::State RequestFramer::parse_head(std::string_view head) {
    // The request line: method SP origin-form-or-* SP version, single spaces.
    const auto eol = head.find("\r\n");
    const std::string_view line = head.substr(0, eol);
    const auto sp1 = line.find(' ');
    // A missing first space carries over into sp2, so the one test below covers both.
    const auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return refuse(400, "the request line is not METHOD TARGET HTTP/1.1");
    const std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                           version = line.substr(sp2 + 1);
    const bool http10 = version == "HTTP/1.0";
    if (!http10 && version != "HTTP/1.1") {
        // Only a version of the usual shape gets 505: "HTTP/2.0" does, while "HTTP/2" has six
        // characters and gets 400.
        if (version.size() == 8 && version.substr(0, 5) == "HTTP/") return refuse(505, "only HTTP/1.1 is served");
        return refuse(400, "the request line is not METHOD TARGET HTTP/1.1");
    }
    if (!token(method) || method.size() > 16) return refuse(400, "the method is not a token");
    if (target.empty() || !(target[0] == '/' || (target == "*" && method == "OPTIONS")))
        return refuse(400, "the request target must be a path");
    for (char ch : target) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f) return refuse(400, "the request target holds a character it may not");
    }
    out_.assign(line);
    out_ += "\r\n";

    bool length = false, chunked = false, close = false, keep = false;
    std::size_t content_length = 0, hosts = 0, count = 0;
    std::string forwarded;  // only the last X-Forwarded-For counts: its last hop is the nearest proxy's
    std::size_t at = eol + 2;
    while (at + 2 <= head.size()) {
        const auto end = head.find("\r\n", at);
        const std::string_view field = head.substr(at, end - at);
        at = end + 2;
        if (field.empty()) break;
        if (++count > limits_.headers) return refuse(431, "too many headers");
        if (field[0] == ' ' || field[0] == '\t') return refuse(400, "a folded header line");
        std::string_view name, value;
        if (!field_line(field, name, value)) return refuse(400, "a malformed header line");
        const std::string key = lower(name);
        if (key == "content-length") {
            if (length) return refuse(400, "two Content-Length headers");
            // Twelve digits at most, all checked below, keep std::stoull from throwing on a bad or
            // overflowing number.
            if (value.empty() || value.size() > 12) return refuse(400, "Content-Length is not a length");
            for (char c : value)
                if (c < '0' || c > '9') return refuse(400, "Content-Length is not a length");
            content_length = std::stoull(std::string(value));
            length = true;
            continue;
        }
        if (key == "transfer-encoding") {
            if (chunked) return refuse(400, "two Transfer-Encoding headers");
            if (lower(value) != "chunked") return refuse(501, "Transfer-Encoding other than chunked");
            chunked = true;
            continue;
        }
        if (key == "expect") {
            if (lower(value) == "100-continue") expect_continue_ = true;
            continue;  // answered here, not by the handler
        }
        if (key == "x-forwarded-for") {
            forwarded = value;
            continue;
        }
        if (key == "host") ++hosts;
        if (key == "connection") {
            close = close || has_token(value, "close");
            keep = keep || has_token(value, "keep-alive");
        }
        out_.append(name);
        out_ += ": ";
        out_.append(value);
        out_ += "\r\n";
    }
    // Tests whether the header was present, not its value, so even "Content-Length: 0" beside
    // chunked is refused.
    if (chunked && (length || http10)) return refuse(400, "Transfer-Encoding with Content-Length or HTTP/1.0");
    if (hosts > 1 || (hosts == 0 && !http10)) return refuse(400, "a request needs exactly one Host header");
    if (!forwarded.empty()) out_ += "X-Forwarded-For: " + forwarded + "\r\n";
    // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless it asked for keep-alive.
    // When both words are sent, close wins.
    keep_alive_ = !close && (!http10 || keep);
    if (chunked) {
        phase_ = Phase::ChunkSize;
    } else if (content_length > 0) {
        if (content_length > limits_.body_bytes) return refuse(413, "the body is too large");
        body_left_ = content_length;
        phase_ = Phase::Body;
    } else {
        // With no body to come, there is nothing for the client to hold back, so no interim answer
        // is due.
        expect_continue_ = false;
        phase_ = Phase::Done;
    }
    return State::NeedMore;
}

// Takes as many complete pieces as the buffer holds and returns when one is unfinished, wrong or
// the last. For "5\r\nhello\r\n0\r\n\r\n" the phases run ChunkSize, ChunkData, ChunkSize,
// Trailers, Done, leaving "hello" in body_.
RequestFramer::State RequestFramer::chunks(std::string_view in) {
    for (;;) {
        std::string_view line;
        switch (phase_) {
        case Phase::ChunkSize: {
            if (!line_at(in, 256, line)) return bad_line_ ? refuse(400, "a malformed chunk") : State::NeedMore;
            std::size_t i = 0;
            std::uint64_t size = 0;
            for (; i < line.size() && i < 16; ++i) {
                const char c = line[i];
                const int d = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
                if (d < 0) break;
                size = size * 16 + static_cast<std::uint64_t>(d);
            }
            // No digit at all is malformed. Stopping at 15 digits keeps size below 2^60, so the
            // multiplication cannot overflow; leading zeros count towards the 15.
            if (i == 0 || i == 16) return refuse(400, "a malformed chunk size");
            // Chunk extensions are allowed and ignored: ";" then visible characters only.
            std::string_view rest = trim(line.substr(i));
            if (!rest.empty() && (rest[0] != ';' || !field_value(rest))) return refuse(400, "a malformed chunk size");
            // Compares with the room left rather than adding to the total. body_ never exceeds the
            // limit, so the subtraction cannot wrap, and an oversized chunk is refused before its
            // data is awaited.
            if (size > limits_.body_bytes - body_.size()) return refuse(413, "the body is too large");
            body_left_ = static_cast<std::size_t>(size);
            phase_ = size == 0 ? Phase::Trailers : Phase::ChunkData;
            break;
        }
        case Phase::ChunkData:
            // Waits for the data and its CRLF together, so a chunk is appended whole or not at
            // all.
            if (in.size() - pos_ < body_left_ + 2) return State::NeedMore;
            if (in[pos_ + body_left_] != '\r' || in[pos_ + body_left_ + 1] != '\n')
                return refuse(400, "a chunk longer than its size");
            body_.append(in.substr(pos_, body_left_));
            pos_ += body_left_ + 2;
            phase_ = Phase::ChunkSize;
            break;
        case Phase::Trailers: {
            if (!line_at(in, limits_.head_bytes, line))
                return bad_line_ ? refuse(400, "a malformed trailer") : State::NeedMore;
            // The empty line ends the request, and it must be handled before line[0] is read
            // below.
            if (line.empty()) {
                phase_ = Phase::Done;
                return State::Ready;
            }
            // Trailers are checked as headers are, then dropped: nothing here reads them.
            trailer_bytes_ += line.size() + 2;
            if (++trailers_ > limits_.headers || trailer_bytes_ > limits_.head_bytes)
                return refuse(431, "the trailers are too large");
            std::string_view name, value;
            if (line[0] == ' ' || line[0] == '\t' || !field_line(line, name, value))
                return refuse(400, "a malformed trailer");
            break;
        }
        default: return State::Ready;
        }
    }
}

}  // namespace sufia::server
