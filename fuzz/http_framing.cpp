// Where an HTTP request ends: any bytes, fed whole or in the pieces the input's first byte
// picks, give the same outcome; a refusal is one printable line; a request that is taken
// used no more than it was given, and its canonical form frames to itself, whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/Expect.h"
#include "server/HttpFraming.h"

using namespace sufia;
using server::RequestFramer;

namespace {

struct Seen {
    RequestFramer::State state;
    int status;
    std::string canonical;
    std::size_t consumed;
};

Seen frame(std::string_view in, std::size_t piece) {
    server::FramingLimits limits;
    limits.head_bytes = 2048;
    limits.body_bytes = 4096;
    RequestFramer f(limits);
    RequestFramer::State s = RequestFramer::State::NeedMore;
    for (std::size_t n = piece; s == RequestFramer::State::NeedMore; n += piece) {
        s = f.step(in.substr(0, std::min(n, in.size())));
        if (n >= in.size()) break;
    }
    if (s == RequestFramer::State::Refused) fuzz::expect(fuzz::one_printable_line(f.reason()), "a reason is one line");
    return {s, f.status(), s == RequestFramer::State::Ready ? f.canonical() : "", f.consumed()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Seen whole = frame(in, in.size() + 1);
    const Seen pieces = frame(in, 1 + data[0] % 7);
    fuzz::expect(whole.state == pieces.state && whole.status == pieces.status, "the same outcome in pieces");
    if (whole.state != RequestFramer::State::Ready) return 0;
    fuzz::expect(whole.canonical == pieces.canonical, "the same request in pieces");
    fuzz::expect(whole.consumed <= in.size(), "no more used than given");
    const Seen again = frame(whole.canonical, whole.canonical.size() + 1);
    fuzz::expect(again.state == RequestFramer::State::Ready && again.canonical == whole.canonical &&
                     again.consumed == whole.canonical.size(),
                 "the canonical form frames to itself");
    return 0;
}
