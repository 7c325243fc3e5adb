// The online API's request bodies, as the server reads them, and path parts: any bytes give a body of the
// right shape or one printable reason, and what is taken keeps the limits the server relies
// on. The first byte picks what the rest is read as.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz/Expect.h"
#include "runtime/online/OnlineApi.h"

using namespace sufia;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        auto r = online::from_json<online::ResultPost>(text);
        if (auto* why = std::get_if<std::string>(&r)) {
            fuzz::expect(fuzz::one_printable_line(*why), "a refusal is one printable line");
            break;
        }
        const auto& b = std::get<online::ResultPost>(r);
        std::string day;
        fuzz::expect(online::valid_board(b.board, &day), "the board is valid");
        // The time board's results name their play; a daily's may name its day's ticket.
        fuzz::expect(b.board != "time" || b.play.has_value(), "a time-board result names its play");
        fuzz::expect(!b.play || *b.play >= 0, "a play id is not negative");
        fuzz::expect(b.score >= 0 && b.score <= 1'000'000'000, "the score is in range");
        fuzz::expect(!b.state_hash.empty() && b.state_hash.size() <= 64, "the hash has 1 to 64 digits");
        for (char c : b.state_hash)
            fuzz::expect((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'), "the hash is lowercase hex");
        fuzz::expect(!b.replay.empty() && b.replay.size() <= online::kMaxReplayBytes, "the replay fits the cap");
        break;
    }
    case 1: {
        auto r = online::from_json<online::PlayAsk>(text);
        if (auto* why = std::get_if<std::string>(&r))
            fuzz::expect(fuzz::one_printable_line(*why), "one printable line");
        else fuzz::expect(online::valid_board(std::get<online::PlayAsk>(r).board), "plays are for a valid board");
        break;
    }
    case 2: {
        std::string day;
        if (online::valid_board(text, &day)) {
            fuzz::expect(text == "time" || (text.size() == 16 && day.size() == 10), "a board is time or a day");
            for (char c : text) fuzz::expect(c >= 0x20 && c < 0x7f, "a board name is printable");
        }
        break;
    }
    default: {
        if (auto id = online::parse_id(text))
            fuzz::expect(*id >= 0 && std::to_string(*id).size() <= 18, "an id is small");
        if (auto n = online::parse_count(text, 10, 1, 100)) fuzz::expect(*n >= 1 && *n <= 100, "a count is in range");
        break;
    }
    }
    return 0;
}
