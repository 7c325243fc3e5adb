#pragma once
// Where one HTTP/1.1 request ends and the next begins, decided strictly and once, before any
// handler runs. A request is taken only when its framing has exactly one reading: CRLF line
// ends only, no folded header lines, no space before a colon, one Host, at most one
// Content-Length (digits only) and no Transfer-Encoding beside it, Transfer-Encoding only as
// a single "chunked", well-formed chunks. Anything else is refused, and the connection that
// sent it must be closed: a proxy in front may have read the same bytes another way.
//
// A request that is taken comes out in one canonical form, its body de-chunked and counted by
// one Content-Length (trailers and Expect dropped), so the library that routes it parses
// bytes with no ambiguity left in them; whatever a handler leaves unread of it is thrown away
// with it and can never be read as the next request.

#include <cstddef>
#include <string>
#include <string_view>

namespace sufia::server {

struct FramingLimits {
    std::size_t head_bytes = 16 * 1024;  // request line and headers (and a chunked body's trailers)
    std::size_t headers = 100;
    std::size_t body_bytes = 1 << 20;
};

class RequestFramer {
public:
    enum class State { NeedMore, Ready, Refused };

    explicit RequestFramer(FramingLimits limits = {}) : limits_(limits) {}

    // Looks at the bytes received for this request so far (from its first byte, the same
    // bytes again plus any new ones on each call) and says whether they make a request yet.
    State step(std::string_view in);

    // Once Ready: the request in canonical form, the bytes of `in` it used (a pipelined next
    // request starts there) and whether the connection may serve another after it.
    const std::string& canonical() const { return out_; }
    std::size_t consumed() const { return pos_; }
    bool keep_alive() const { return keep_alive_; }
    // Once the head is in: the client waits for "100 Continue" before sending its body.
    bool head_done() const { return phase_ != Phase::Head; }
    bool expects_continue() const { return expect_continue_; }
    // Once Refused: the status to answer with and a short reason (never quoting the bytes).
    int status() const { return status_; }
    const std::string& reason() const { return reason_; }
    // True once any byte of this request has arrived (leading blank lines do not count).
    bool started() const { return started_; }

    // Ready for the next request on the same connection.
    void reset() { *this = RequestFramer(limits_); }

private:
    enum class Phase { Head, Body, ChunkSize, ChunkData, Trailers, Done };
    State refuse(int status, std::string why);
    State parse_head(std::string_view head);
    State chunks(std::string_view in);
    // The next CRLF-ended line at pos_; false while incomplete. Sets bad_line_ on a bare CR or LF.
    bool line_at(std::string_view in, std::size_t max, std::string_view& line);

    FramingLimits limits_;
    Phase phase_ = Phase::Head;
    std::size_t pos_ = 0;        // bytes of the request taken so far
    std::size_t scanned_ = 0;    // head bytes already checked for bare CR and LF
    std::size_t body_left_ = 0;  // of a Content-Length body, or of the current chunk
    std::size_t trailer_bytes_ = 0, trailers_ = 0;
    bool keep_alive_ = true, expect_continue_ = false, started_ = false, bad_line_ = false;
    std::string out_, body_;
    int status_ = 0;
    std::string reason_;
};

}  // namespace sufia::server
