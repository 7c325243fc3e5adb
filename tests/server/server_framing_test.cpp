// Where a request ends: every framing with more than one reading is refused, and a request
// that is taken comes out canonical (one Content-Length, chunks joined, trailers and Expect
// dropped), the same whether its bytes come at once or one at a time.

#include <gtest/gtest.h>

#include "server/HttpFraming.h"

namespace sufia::server {
namespace {

using State = RequestFramer::State;

// What one framing came to. The defaults matter: input that ends before a decision leaves the
// state at NeedMore, and a refusal leaves the canonical text empty and consumed at 0.
struct Outcome {
    State state = State::NeedMore;
    int status = 0;
    std::string canonical;
    std::size_t consumed = 0;
};

// Feeds `in` whole, or a byte at a time as a slow client would.
Outcome frame(const std::string& in, bool bytewise, FramingLimits limits = {}) {
    RequestFramer f(limits);
    Outcome o;
    // Fed whole, n starts at the full size and the loop runs once. Bytewise, n grows from 1 and
    // each step gets the entire prefix so far, not just the new byte, so the framer is handed its
    // bytes from the request's start every time.
    for (std::size_t n = bytewise ? 1 : in.size(); n <= in.size(); ++n) {
        o.state = f.step(std::string_view(in).substr(0, n));
        // The first decision ends the feeding, so a framer that is Ready or Refused is not stepped
        // again and later bytes cannot change the outcome.
        if (o.state != State::NeedMore) break;
    }
    o.status = f.status();
    // Canonical text and byte count are read only from a Ready framer; the status above is read in
    // every state, since a refusal is told by it.
    if (o.state == State::Ready) {
        o.canonical = f.canonical();
        o.consumed = f.consumed();
    }
    return o;
}

// Serves both as a row of the accepted table and as the second request in the pipelining test. It
// has no Content-Length, so its canonical form gains one of 0.
const std::string kGet = "GET /healthz HTTP/1.1\r\nHost: a\r\n\r\n";

TEST(ServerFraming, RefusesEveryAmbiguousFraming) {
    const struct {
        const char* what;
        // A std::string rather than a char pointer, because one row holds a NUL. That row passes
        // its length, 33, by hand (16 + 9 + 6 + 2 bytes); it must be recounted if the text is
        // edited, or the request is cut short or read past its end.
        std::string in;
        int status;
    } cases[] = {
        {"CL.TE",
         "POST /v1/players HTTP/1.1\r\nHost: a\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"TE.CL", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n0\r\n\r\n", 400},
        {"TE.TE: two codings",
         "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: x\r\n\r\n", 400},
        {"TE.TE: obfuscated", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: xchunked\r\n\r\n", 501},
        {"TE.TE: a list", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
        {"TE.TE: space before colon", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding : chunked\r\n\r\n", 400},
        {"TE on HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"two lengths", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nab", 400},
        {"a length list", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 2, 2\r\n\r\nab", 400},
        {"a signed length", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: +2\r\n\r\nab", 400},
        {"obs-fold", "GET / HTTP/1.1\r\nHost: a\r\nX-A: b\r\n c\r\n\r\n", 400},
        {"bare LF", "GET / HTTP/1.1\nHost: a\n\n", 400},
        {"bare LF in a header", "GET / HTTP/1.1\r\nHost: a\nX: y\r\n\r\n", 400},
        {"bare CR", "GET / HTTP/1.1\r\nHost: a\rX: y\r\n\r\n", 400},
        {"NUL in a value", std::string("GET / HTTP/1.1\r\nHost: a\r\nX: \0\r\n\r\n", 33), 400},
        {"no Host", "GET / HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"absolute-form target", "GET http://a/metrics HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"two spaces", "GET  / HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 505},
        {"chunk size with junk",
         "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n2x\r\nab\r\n0\r\n\r\n", 400},
        {"chunk size 0x", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n0x2\r\nab\r\n0\r\n\r\n", 400},
        {"chunk longer than its size",
         "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", 400},
        {"chunk size with a bare LF",
         "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n2\nab\r\n0\r\n\r\n", 400},
        {"huge chunk size", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffff\r\n", 400},
        {"a folded trailer", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX: a\r\n b\r\n\r\n",
         400},
        {"too large a body", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 2000000\r\n\r\n", 413},
    };
    for (const auto& c : cases)
        for (const bool bytewise : {false, true}) {
            const Outcome o = frame(c.in, bytewise);
            EXPECT_EQ(o.state, State::Refused) << c.what << (bytewise ? " (a byte at a time)" : "");
            // The status must match both ways of feeding, so no shorter prefix may be refused for
            // another reason. The HTTP/2 preface also lacks a Host, yet has to answer 505, not
            // 400.
            EXPECT_EQ(o.status, c.status) << c.what;
        }
}

TEST(ServerFraming, TakesWellFramedRequestsInOneCanonicalForm) {
    const struct {
        const char* what;
        std::string in;
        // Content-Length comes after the kept headers and counts the joined body: in the chunked
        // row 3 + 0xB is 3 + 11 = 14 bytes.
        std::string canonical;
    } cases[] = {
        {"a GET", kGet, "GET /healthz HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n"},
        {"a body on GET", "GET / HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\nGET /",
         "GET / HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\nGET /"},
        {"chunks, an extension and trailers",
         "POST /v1/results HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: Chunked\r\nExpect: 100-continue\r\n\r\n"
         "3;x=y\r\n{\"a\r\nB\r\n\":12345678}\r\n0\r\nX-Trailer: z\r\n\r\n",
         "POST /v1/results HTTP/1.1\r\nHost: a\r\nContent-Length: 14\r\n\r\n{\"a\":12345678}"},
        {"blank lines first, header values trimmed", "\r\n\r\nGET / HTTP/1.1\r\nHost:   a  \r\nX-B:\tc\r\n\r\n",
         "GET / HTTP/1.1\r\nHost: a\r\nX-B: c\r\nContent-Length: 0\r\n\r\n"},
        {"only the last X-Forwarded-For",
         "GET / HTTP/1.1\r\nHost: a\r\nX-Forwarded-For: 6.6.6.6\r\nX-Forwarded-For: 1.2.3.4, 10.0.0.1\r\n\r\n",
         "GET / HTTP/1.1\r\nHost: a\r\nX-Forwarded-For: 1.2.3.4, 10.0.0.1\r\nContent-Length: 0\r\n\r\n"},
        {"HTTP/1.0 without Host", "GET / HTTP/1.0\r\n\r\n", "GET / HTTP/1.0\r\nContent-Length: 0\r\n\r\n"},
        {"OPTIONS *", "OPTIONS * HTTP/1.1\r\nHost: a\r\n\r\n",
         "OPTIONS * HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n"},
    };
    for (const auto& c : cases)
        for (const bool bytewise : {false, true}) {
            const Outcome o = frame(c.in, bytewise);
            // Fatal, because without Ready the fields compared below hold only their defaults.
            ASSERT_EQ(o.state, State::Ready) << c.what << (bytewise ? " (a byte at a time)" : "") << " " << o.status;
            EXPECT_EQ(o.canonical, c.canonical) << c.what;
            // Consumed counts raw input, including leading blank lines, chunk sizes and trailers,
            // not the canonical length. Bytewise, it also shows that Ready did not come before the
            // last byte.
            EXPECT_EQ(o.consumed, c.in.size()) << c.what;
            // The canonical form frames to itself: nothing in it can be read two ways.
            EXPECT_EQ(frame(o.canonical, false).canonical, o.canonical) << c.what;
        }
}

TEST(ServerFraming, EndsARequestWhereItsFramingSaysAndNoLater) {
    // Pipelined: the next request's bytes are left for the next framing.
    const std::string body = "POST /v1/players HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\n\r\n{}";
    RequestFramer f;
    // The joined string is a temporary that is gone after this statement, so the checks below rely
    // on what the framer keeps itself.
    ASSERT_EQ(f.step(body + kGet), State::Ready);
    EXPECT_EQ(f.consumed(), body.size());
    EXPECT_TRUE(f.keep_alive());
    // One framer serves a whole connection: reset it after each request, then step it with a view
    // that begins at the next one.
    f.reset();
    ASSERT_EQ(f.step(kGet), State::Ready);

    // The head says whether the client waits for "100 Continue" and whether it keeps the connection.
    RequestFramer g;
    // None of the nine body bytes are here, so the request is not Ready, but the head's answers
    // can already be read. They have to be, as a waiting client sends no body before its "100
    // Continue".
    EXPECT_EQ(g.step("POST / HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: 9\r\n\r\n"), State::NeedMore);
    EXPECT_TRUE(g.head_done());
    EXPECT_TRUE(g.expects_continue());
    RequestFramer h;
    // Close is found inside a list, in any case, and wins over the keep-alive before it.
    ASSERT_EQ(h.step("GET / HTTP/1.1\r\nHost: a\r\nConnection: keep-alive, Close\r\n\r\n"), State::Ready);
    EXPECT_FALSE(h.keep_alive());
    RequestFramer old;
    ASSERT_EQ(old.step("GET / HTTP/1.0\r\n\r\n"), State::Ready);
    EXPECT_FALSE(old.keep_alive());

    // Headers beyond their limit are refused as they come, not after the whole of them.
    FramingLimits small;
    small.head_bytes = 64;
    // 128 bytes with no blank line to end the head: passing 64 is enough for the 431.
    EXPECT_EQ(frame("GET / HTTP/1.1\r\nHost: a\r\nX: " + std::string(100, 'a'), false, small).status, 431);
    // No Content-Length announces this body, so the chunk's own size, 5, is what exceeds the limit
    // of 4. The limits are set by position and depend on the order of the struct's fields.
    EXPECT_EQ(frame("POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n\r\n", false,
                    FramingLimits{16384, 100, 4})
                  .status,
              413);
}

}  // namespace
}  // namespace sufia::server
