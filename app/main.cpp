// sufia: the game's command line. With no options it opens the title scene in a window;
// --headless plays a stage with no window, as fast as the machine allows.

#include <cstdio>
#include <ctime>

#include "app/CommandLine.h"
#include "app/Host.h"
#include "app/sim/Bot.h"
#include "app/sim/Daily.h"
#include "app/sim/Headless.h"
#include "app/sim/Verify.h"

int main(int argc, char** argv) {
    sufia::CommandLine cl = sufia::parse_command_line(argc, argv);
    // The day's seed comes from the UTC date, which the host reads here.
    if (cl.daily) cl.headless.seed = sufia::sim::daily_seed(sufia::sim::utc_day(std::time(nullptr)));
    switch (cl.action) {
    case sufia::CommandLine::Action::Help: std::fputs(cl.text.c_str(), stdout); return 0;
    case sufia::CommandLine::Action::Version: std::printf("%s\n", cl.text.c_str()); return 0;
    case sufia::CommandLine::Action::Error: std::fprintf(stderr, "%s\n", cl.text.c_str()); return 2;
    case sufia::CommandLine::Action::ListBots:
        for (const auto& name : sufia::sim::bot_names())
            std::printf("%-10s %s\n", name.c_str(), sufia::sim::bot_summary(name));
        return 0;
    case sufia::CommandLine::Action::Headless: return sufia::sim::run_headless(cl.headless);
    case sufia::CommandLine::Action::Verify: return sufia::sim::run_verify(cl.window.data_dir, cl.window.config);
    case sufia::CommandLine::Action::Window: break;
    }
    return sufia::run(cl.window);
}
