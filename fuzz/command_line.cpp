// The command line: any arguments (the input split at NUL bytes) give options in range or one
// error line; nothing is opened or printed while reading them.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "fuzz/Expect.h"

using namespace sufia;

// Builds an argument list behind a fixed program name, parses it, then checks the fields that
// belong to the chosen action; a broken property aborts in expect.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"sufia"};
    std::string arg;
    // The list stops at 32 entries, the program name included; input bytes after that are ignored.
    for (std::size_t i = 0; i < size && args.size() < 32; ++i) {
        if (data[i] == 0) {
            // Two NUL bytes in a row push an empty string, so the parser meets empty arguments as
            // well.
            args.push_back(arg);
            arg.clear();
        } else {
            arg.push_back(static_cast<char>(data[i]));
        }
    }
    // A last argument needs no closing NUL; one is added here only if it has characters.
    if (!arg.empty()) args.push_back(arg);
    std::vector<const char*> argv;
    // These pointers lead into the strings of args, so args must not change while argv is in use.
    for (const auto& a : args) argv.push_back(a.c_str());

    const CommandLine cl = parse_command_line(static_cast<int>(argv.size()), argv.data());
    switch (cl.action) {
    case CommandLine::Action::Error:
        fuzz::expect(cl.text.rfind("sufia: ", 0) == 0, "an error names the program");
        fuzz::expect(cl.text.find('\n') == std::string::npos, "an error is one line");
        break;
    case CommandLine::Action::Window:
        fuzz::expect(std::isfinite(cl.window.after) && cl.window.after >= 0 && cl.window.after <= 86400,
                     "--after is a sane number of seconds");
        fuzz::expect(!cl.window.headless, "a window run is not headless");
        break;
    case CommandLine::Action::Headless:
        fuzz::expect(cl.headless.seconds >= 1 && cl.headless.seconds <= 86400, "--seconds is in range");
        fuzz::expect(cl.headless.seed == cl.window.seed, "the headless run takes the seed given");
        break;
    // For these actions, returning from the parser without a crash is the whole test.
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
    case CommandLine::Action::ListBots:
    case CommandLine::Action::Verify: break;
    }
    return 0;
}
