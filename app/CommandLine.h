#pragma once
// The game's command line, read into options and nothing more: no file is opened and nothing
// is printed, so tests and the fuzzer can call it as often as they like.

#include <string>

#include "app/Host.h"
#include "app/sim/Headless.h"

namespace sufia {

struct CommandLine {
    enum class Action {
        Window,    // open the window with `window`
        Headless,  // play with no window with `headless`
        Help,      // print `text` (the help) to stdout, exit 0
        Version,   // print `text` to stdout, exit 0
        ListBots,  // print the bots, exit 0
        Verify,    // re-run the stored replays of `window.data_dir`
        Error,     // print `text` (one line) to stderr, exit 2
    };
    Action action = Action::Window;
    Options window;
    sim::HeadlessOptions headless;
    std::string text;
    // --daily: the day's time stage; the caller, which may read the date, sets the seed.
    bool daily = false;
};

// argv[0] is the program's name, as main receives it.
CommandLine parse_command_line(int argc, const char* const* argv);

}  // namespace sufia
