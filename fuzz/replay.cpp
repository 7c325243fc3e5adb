// Replay files: any bytes are refused with a one-line reason or read; what reads is written
// back and reads again as the same run (so recording a replayed run never makes a file the
// game refuses).

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/sim/Replay.h"
#include "fuzz/Expect.h"

using namespace sufia;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    sim::Replay run;
    const std::string err = sim::parse_replay(in, run);
    if (!err.empty()) {
        fuzz::expect(fuzz::one_printable_line(err), "a refusal is one printable line");
        return 0;
    }
    fuzz::expect(run.seconds >= 1 && run.seconds <= sim::kMaxSeconds, "the length is in range");
    std::ostringstream out;
    sim::write_replay(out, run);
    std::istringstream again(out.str());
    sim::Replay back;
    fuzz::expect(sim::parse_replay(again, back).empty(), "a written replay reads");
    fuzz::expect(back.stage == run.stage && back.seed == run.seed && back.seconds == run.seconds &&
                     back.start == run.start && back.inputs == run.inputs && back.field == run.field,
                 "a written replay reads as the same run");
    return 0;
}
