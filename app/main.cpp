// sufia: the game's command line. With no options it opens the title scene in a window;
// --headless plays a stage with no window, as fast as the machine allows.

#include <cstdio>

#include "app/CommandLine.h"
#include "app/Host.h"
#include "app/sim/Bot.h"
#include "app/sim/Headless.h"

int main(int argc, char** argv) {
    const sufia::CommandLine cl = sufia::parse_command_line(argc, argv);
    switch (cl.action) {
        case sufia::CommandLine::Action::Help: std::fputs(cl.text.c_str(), stdout); return 0;
        case sufia::CommandLine::Action::Version: std::printf("%s\n", cl.text.c_str()); return 0;
        case sufia::CommandLine::Action::Error: std::fprintf(stderr, "%s\n", cl.text.c_str()); return 2;
        case sufia::CommandLine::Action::ListBots:
            for (const auto& name : sufia::sim::bot_names())
                std::printf("%-10s %s\n", name.c_str(), sufia::sim::bot_summary(name));
            return 0;
        case sufia::CommandLine::Action::Headless: return sufia::sim::run_headless(cl.headless);
        case sufia::CommandLine::Action::Window: break;
    }
    return sufia::run(cl.window);
}
