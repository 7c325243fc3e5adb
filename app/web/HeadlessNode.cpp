// The headless game as a node program of the browser build: plays one run like the desktop's
// `sufia --headless --json` and prints the same summary, so the two targets' state hashes can
// be compared for the same seed, stage and length.
//
//   node --no-experimental-fetch sufia_headless_node.js [--stage medal|time] [--seed N]
//        [--seconds S] [--bot NAME] [--replay FILE] [--record FILE] [--json]
// (the summary is always JSON; --json is taken for the desktop's command line's sake).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/sim/Headless.h"

int main(int argc, char** argv) {
    sufia::sim::HeadlessOptions opt;
    opt.json = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--json") continue;
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", a.c_str());
            return 2;
        }
        const std::string v = argv[++i];
        if (a == "--stage") opt.stage = v, opt.stage_given = true;
        else if (a == "--seed") opt.seed = std::strtoull(v.c_str(), nullptr, 10), opt.seed_given = true;
        else if (a == "--seconds") opt.seconds = std::atof(v.c_str()), opt.seconds_given = true;
        else if (a == "--bot") opt.bot = v, opt.bot_given = true;
        else if (a == "--replay") opt.replay = v;
        else if (a == "--record") opt.record = v;
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    return sufia::sim::run_headless(opt);
}
