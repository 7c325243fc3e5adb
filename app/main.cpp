// sufia: the game's command line and host.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "app/Host.h"

int main(int argc, char** argv) {
    sufia::Options opt;
    CLI::App cli{"sufia: a sphere-puzzle board joined to a coin pusher."};
    cli.set_version_flag("--version", std::string("sufia ") + SUFIA_VERSION);
    cli.add_option("--data-dir", opt.data_dir,
                   "Folder for saved progress (default: $SUFIA_DATA_DIR, else $XDG_DATA_HOME/sufia)");
    cli.add_option("--seed", opt.seed, "Run seed: the same seed and inputs replay a run exactly")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--headless", opt.headless, "Run without a window");
    cli.add_option("--stage", opt.stage, "Scene to start in (default: the title scene)");
    auto* shot = cli.add_option("--screenshot", opt.screenshot, "Write a PNG of the window after --after seconds, then exit");
    cli.add_option("--after", opt.after, "Simulated seconds before the screenshot (default 0)")
        ->check(CLI::NonNegativeNumber)
        ->needs(shot);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(cli.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::printf("sufia %s\n", SUFIA_VERSION);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "sufia: %s (see --help)\n", e.what());
        return 2;
    }
    return sufia::run(opt);
}
