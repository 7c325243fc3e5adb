// sufia: the game's command line. With no options it opens the title scene in a window;
// --headless plays a stage with no window, as fast as the machine allows.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <ctime>
#include <string>

#include "app/Host.h"
#include "app/sim/Bot.h"
#include "app/sim/Daily.h"
#include "app/sim/Headless.h"
#include "app/sim/Verify.h"

int main(int argc, char** argv) {
    sufia::Options opt;
    sufia::sim::HeadlessOptions sim;
    CLI::App cli{"sufia: a sphere-puzzle board joined to a coin pusher."};
    cli.set_version_flag("--version", std::string("sufia ") + SUFIA_VERSION);
    cli.add_option("--data-dir", opt.data_dir,
                   "Folder for saved progress (default: $SUFIA_DATA_DIR, else $XDG_DATA_HOME/sufia)");
    auto* seed = cli.add_option("--seed", opt.seed, "Run seed: the same seed and inputs replay a run exactly")
                     ->check(CLI::NonNegativeNumber);
    cli.add_option("--config", opt.config, "Settings file (default: $XDG_CONFIG_HOME/sufia/sufia.toml)");
    auto* stage = cli.add_option("--stage", opt.stage,
                                 "Start straight in a stage: medal or time (a window may also name any scene)");
    auto* shot = cli.add_option("--screenshot", opt.screenshot, "Write a PNG of the window after --after seconds, then exit");
    cli.add_option("--after", opt.after, "Simulated seconds before the screenshot (default 0)")
        ->check(CLI::NonNegativeNumber)
        ->needs(shot);
    cli.add_flag("--daily", opt.daily, "Play the day's time stage: one seed a day (UTC) for everyone");
    bool verify = false;
    cli.add_flag("--verify", verify, "Re-run every stored time-stage replay and mark its score verified or rejected");
    cli.add_flag("--headless", opt.headless, "Play a stage with no window and no sound, as fast as possible");
    auto* seconds = cli.add_option("--seconds", sim.seconds, "Headless: simulated seconds to run (default 600)")
                        ->check(CLI::Range(1.0, 86400.0));
    auto* bot = cli.add_option("--bot", sim.bot, "Headless: who plays (--bot list names them)");
    cli.add_option("--record", sim.record, "Headless: write the run's inputs to this replay file");
    cli.add_option("--replay", sim.replay, "Headless: replay this file exactly")->check(CLI::ExistingFile);
    cli.add_flag("--json", sim.json, "Headless: print the summary as one JSON object (with --seeds: one for all runs)");
    cli.add_option("--trace", sim.trace, "Headless: write the run's bank, coins and modes, second by second, as CSV");
    auto* seeds = cli.add_option("--seeds", sim.seeds, "Headless: play every seed of A-B, one JSON line per run");
    cli.add_option("--jobs", sim.jobs, "Headless: runs of --seeds played at once (default: one per core)")
        ->check(CLI::Range(1, 256))
        ->needs(seeds);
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
    if (sim.bot == "list") {
        for (const auto& name : sufia::sim::bot_names())
            std::printf("%-10s %s\n", name.c_str(), sufia::sim::bot_summary(name));
        return 0;
    }
    if (verify) return sufia::sim::run_verify(opt.data_dir, opt.config);
    opt.seed_given = seed->count() > 0;
    if (opt.daily && (stage->count() || opt.seed_given)) {
        std::fprintf(stderr, "sufia: --daily brings its own stage and seed\n");
        return 2;
    }
    if (opt.headless) {
        if (opt.daily) {
            sim.stage = "time";
            sim.stage_given = true;
            sim.seed = sufia::sim::daily_seed(sufia::sim::utc_day(std::time(nullptr)));
            sim.seed_given = true;
            sim.data_dir = opt.data_dir;
            sim.config = opt.config;
            sim.seconds_given = seconds->count() > 0;
            sim.bot_given = bot->count() > 0;
            return sufia::sim::run_headless(sim);
        }
        if (shot->count()) {
            std::fprintf(stderr, "sufia: --screenshot needs the window (drop --headless)\n");
            return 2;
        }
        sim.stage = opt.stage.empty() ? "medal" : opt.stage;
        sim.seed = opt.seed;
        sim.data_dir = opt.data_dir;
        sim.config = opt.config;
        sim.seed_given = seed->count() > 0;
        sim.stage_given = stage->count() > 0;
        sim.seconds_given = seconds->count() > 0;
        sim.bot_given = bot->count() > 0;
        return sufia::sim::run_headless(sim);
    }
    if (seconds->count() || bot->count() || !sim.record.empty() || !sim.replay.empty() || sim.json ||
        !sim.trace.empty() || seeds->count()) {
        std::fprintf(stderr, "sufia: --seconds, --bot, --record, --replay, --json, --trace and --seeds go with --headless\n");
        return 2;
    }
    return sufia::run(opt);
}
