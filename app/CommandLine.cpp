/*
 * Turns the program's arguments into one CommandLine that says what to do and with which options.
 * The parser writes straight into the result's own option structs; afterwards come the checks it
 * can't express, such as empty values, the seed's range and options that exclude each other. Each
 * action returns as soon as it is settled, so the order of the blocks decides which one wins.
 * Every mistake leaves through error(), which starts from a fresh result, so no half-read options
 * reach the caller.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace sufia {

namespace {

// A seed is a decimal whole number that fits in 64 bits; a larger one is refused, not clamped.
bool read_seed(const std::string& text, std::uint64_t& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    const auto [p, ec] = std::from_chars(b, e, out);
    // All the text must be used up, so "12x" is refused although 12 was read from it. from_chars
    // takes no leading space or plus sign, and no minus for an unsigned type; a number too large
    // comes back as an error code.
    return ec == std::errc() && p == e && !text.empty();
}

// Simulated seconds: a finite number from `least` to a day (nan and inf are refused here,
// before any conversion to whole microseconds could overflow).
CLI::Validator seconds_from(double least) {
    // The lower bound is cut to a whole number for the message, so `least` should be whole. The
    // upper one is written out here but tested against sim::kMaxSeconds: change both together.
    const std::string what = "must be a number of seconds from " + std::to_string(static_cast<int>(least)) + " to 86400";
    return CLI::Validator(
        [least, what](std::string& text) -> std::string {
            double v = 0;
            const char* b = text.data();
            const char* e = b + text.size();
            const auto [p, ec] = std::from_chars(b, e, v);
            // To CLI11 an empty string from a validator means the value passed; any other text is
            // the error shown.
            if (ec == std::errc() && p == e && std::isfinite(v) && v >= least && v <= sim::kMaxSeconds) return "";
            return what;
        },
        "SECONDS");
}

CommandLine error(std::string line) {
    // One line on stderr, whatever the parser's message held.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    CommandLine out;
    out.action = CommandLine::Action::Error;
    out.text = "sufia: " + line;
    return out;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine out;
    // References into the result: whatever the options below are bound to is already in place when
    // `out` is returned.
    Options& opt = out.window;
    sim::HeadlessOptions& sim = out.headless;
    CLI::App cli{"sufia: a sphere-puzzle board joined to a coin pusher."};
    // Help and version are plain flags, read with the rest: a mistake beside them is still one.
    cli.set_help_flag();
    bool help = false, version = false;
    cli.add_flag("-h,--help", help, "Print this help message and exit");
    cli.add_flag("--version", version, "Display program version information and exit");
    auto* data_dir = cli.add_option("--data-dir", opt.data_dir,
                                    "Folder for saved progress (default: $SUFIA_DATA_DIR, else $XDG_DATA_HOME/sufia)");
    // Kept as text so that read_seed decides what counts as a seed, not the parser's own number
    // conversion.
    std::string seed_text;
    auto* seed = cli.add_option("--seed", seed_text, "Run seed: the same seed and inputs replay a run exactly");
    auto* config = cli.add_option("--config", opt.config, "Settings file (default: $XDG_CONFIG_HOME/sufia/sufia.toml)");
    auto* stage = cli.add_option("--stage", opt.stage,
                                 "Start straight in a stage: medal or time (a window may also name any scene)");
    auto* shot = cli.add_option("--screenshot", opt.screenshot,
                                "Write a PNG of the window after --after seconds, then exit");
    // Refused unless --screenshot is given too, since the delay has no other use.
    auto* after = cli.add_option("--after", opt.after, "Simulated seconds before the screenshot (default 0)")
                      ->check(seconds_from(0))
                      ->needs(shot);
    auto* daily = cli.add_flag("--daily", opt.daily, "Play the day's time stage: one seed a day (UTC) for everyone");
    bool verify = false;
    cli.add_flag("--verify", verify, "Re-run every stored time-stage replay and mark its score verified or rejected");
    auto* headless = cli.add_flag("--headless", opt.headless,
                                  "Play a stage with no window and no sound, as fast as possible");
    auto* seconds = cli.add_option("--seconds", sim.seconds, "Headless: simulated seconds to run (default 600)")
                        ->check(seconds_from(1));
    auto* bot = cli.add_option("--bot", sim.bot, "Headless: who plays (--bot list names them)");
    auto* record = cli.add_option("--record", sim.record, "Headless: write the run's inputs to this replay file");
    auto* replay = cli.add_option("--replay", sim.replay, "Headless: replay this file exactly")->check(CLI::ExistingFile);
    auto* json = cli.add_flag("--json", sim.json,
                              "Headless: print the summary as one JSON object (with --seeds: one for all runs)");
    auto* until_fever = cli.add_flag("--until-fever", sim.until_fever, "Headless: end each run at its first fever");
    auto* trace = cli.add_option("--trace", sim.trace,
                                 "Headless: write the run's bank, coins and modes, second by second, as CSV");
    auto* seeds = cli.add_option("--seeds", sim.seeds, "Headless: play every seed of A-B, one JSON line per run");
    auto* jobs = cli.add_option("--jobs", sim.jobs, "Headless: runs of --seeds played at once (default: one per core)")
                     ->check(CLI::Range(1, 256))
                     ->needs(seeds);
    try {
        // One catch covers unknown options, failed validators and unmet needs(), as their
        // exceptions all derive from ParseError.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return error(std::string(e.what()) + " (see --help)");
    }
    // An option given with an empty value ("") is a mistake, never a quiet default.
    for (CLI::Option* o : {data_dir, config, stage, shot, bot, record, trace, seeds})
        for (const std::string& v : o->results())
            if (v.empty()) return error(o->get_name() + " needs a value (see --help)");
    if (seed->count() && !read_seed(seed_text, opt.seed))
        return error("--seed must be a whole number from 0 to 18446744073709551615 (see --help)");
    // Reached only once the parsing, empty-value and seed checks have passed, so "--help --seed x"
    // is an error. With both flags given, help wins over version.
    if (help) {
        out.action = CommandLine::Action::Help;
        out.text = cli.help();
        return out;
    }
    if (version) {
        out.action = CommandLine::Action::Version;
        out.text = std::string("sufia ") + SUFIA_VERSION;
        return out;
    }
    // Answered before the check that ties --bot to --headless, so "--bot list" works on its own.
    if (sim.bot == "list") {
        out.action = CommandLine::Action::ListBots;
        return out;
    }
    if (verify) {
        // Goes by whether an option was given, not by its value, so one that merely repeats its
        // default is refused as well.
        for (const CLI::Option* o : {headless, daily, stage, seed, shot, after, seconds, bot, record, replay, json,
                                     until_fever, trace, seeds, jobs})
            if (o->count()) return error("--verify takes only --data-dir and --config, not " + o->get_name());
        out.action = CommandLine::Action::Verify;
        return out;
    }
    opt.seed_given = seed->count() > 0;
    out.daily = opt.daily;
    // The day fixes both stage and seed, so anything else that would choose them is turned away, a
    // replay included.
    if (opt.daily && (stage->count() || seed->count() || seeds->count() || !sim.replay.empty()))
        return error("--daily brings its own stage and seed");
    if (opt.headless) {
        if (shot->count()) return error("--screenshot needs the window (drop --headless)");
        // With --daily the stage is "time"; with no --stage it is "medal". Any other name is
        // passed on unchecked.
        sim.stage = opt.daily ? "time" : opt.stage.empty() ? "medal" : opt.stage;
        sim.seed = opt.seed;
        sim.data_dir = opt.data_dir;
        sim.config = opt.config;
        // --daily counts as having given both seed and stage, although the seed copied above is
        // still the default: the caller fills in the day's.
        sim.seed_given = seed->count() > 0 || opt.daily;
        sim.stage_given = stage->count() > 0 || opt.daily;
        sim.seconds_given = seconds->count() > 0;
        sim.bot_given = bot->count() > 0;
        out.action = CommandLine::Action::Headless;
        return out;
    }
    // Any headless option that gets this far was given without --headless. --jobs needs no test of
    // its own, as it can't be given without --seeds.
    if (seconds->count() || bot->count() || !sim.record.empty() || !sim.replay.empty() || sim.json ||
        !sim.trace.empty() || seeds->count() || until_fever->count())
        return error(
            "--seconds, --bot, --record, --replay, --json, --trace, --seeds and --until-fever go with --headless");
    out.action = CommandLine::Action::Window;
    return out;
}

}  // namespace sufia
