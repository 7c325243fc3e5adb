// The command line read into options: good lines set what they name, bad ones give one
// line that starts with the program's name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace sufia {
namespace {

// Runs the parser on the arguments alone: "sufia" goes in front as the program name, so {"--help"}
// arrives with an argument count of 2. The pointers in argv borrow from the strings in args, which
// is held by value and stays unchanged until the call returns.
CommandLine parse(std::vector<std::string> args) {
    std::vector<const char*> argv{"sufia"};
    for (const auto& a : args) argv.push_back(a.c_str());
    // No null pointer closes argv here, so the parser has to stop by the count.
    return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, GoodLinesSetWhatTheyName) {
    // The seed is 2^64-1, the largest a 64-bit unsigned number holds. The bad lines below try the
    // next number up, so the limit is checked from both sides.
    const CommandLine window = parse({"--seed", "18446744073709551615", "--stage", "time", "--screenshot", "a.png",
                                      "--after", "2.5", "--data-dir", "d"});
    // A failed ASSERT ends the test here and prints the parser's text, before the window options
    // of a line that was not accepted are compared.
    ASSERT_EQ(window.action, CommandLine::Action::Window) << window.text;
    EXPECT_EQ(window.window.seed, 18446744073709551615ull);
    EXPECT_TRUE(window.window.seed_given);
    EXPECT_FALSE(parse({"--stage", "medal"}).window.seed_given) << "a fresh seed for the run";
    EXPECT_EQ(window.window.stage, "time");
    EXPECT_EQ(window.window.screenshot, "a.png");
    EXPECT_DOUBLE_EQ(window.window.after, 2.5);
    EXPECT_EQ(window.window.data_dir, "d");

    // Seed 0 is given on purpose: seed_given must come out true for it, so a zero value cannot
    // stand for "no seed named".
    const CommandLine headless = parse({"--headless", "--seed", "0", "--seconds", "30", "--bot", "idle"});
    ASSERT_EQ(headless.action, CommandLine::Action::Headless) << headless.text;
    // No --stage was passed, so this is the default, and stage_given below stays false although
    // the field is filled.
    EXPECT_EQ(headless.headless.stage, "medal");
    EXPECT_EQ(headless.headless.seed, 0u);
    EXPECT_EQ(headless.headless.seconds, 30);
    EXPECT_TRUE(headless.headless.seed_given && headless.headless.seconds_given && headless.headless.bot_given);
    EXPECT_FALSE(headless.headless.stage_given);

    EXPECT_EQ(parse({"--headless"}).headless.seed_given, false);
    EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::Help);
    EXPECT_NE(parse({"--help"}).text.find("--seed"), std::string::npos);
    EXPECT_EQ(parse({"--version"}).action, CommandLine::Action::Version);
    EXPECT_EQ(parse({"--bot", "list"}).action, CommandLine::Action::ListBots);
}

TEST(CommandLine, BadLinesGiveOneLine) {
    // Each row is one whole command line. The bad --after values come with --screenshot, since
    // --after without one is an error of its own and would hide whether the number was refused.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"extra"},
        {"--data-dir"},
        {"--seed", "banana"},
        {"--seed", "-4"},
        {"--seed", "18446744073709551616"},  // one past 2^64-1: refused, not clamped
        {"--seed", "99999999999999999999999"},
        {"--seed", "0x10"},
        {"--seed", ""},
        {"--screenshot", "a.png", "--after", "nan"},
        {"--screenshot", "a.png", "--after", "inf"},
        {"--screenshot", "a.png", "--after", "1e300"},
        {"--screenshot", "a.png", "--after", "86401"},
        {"--screenshot", "a.png", "--after", "-1"},
        {"--after", "1"},  // without a screenshot
        {"--headless", "--screenshot", "a.png"},
        {"--seconds", "5"},  // without --headless
        {"--json"},
        {"--headless", "--seconds", "1e12"},
        {"--headless", "--seconds", "nan"},
        {"--headless", "--seconds", "0.5"},
        // Help or the version beside a mistake: the mistake is said.
        {"--help", "--bogus"},
        {"--version", "--seed", "x"},
        // An empty value is never a quiet default.
        {"--stage", ""},
        {"--headless", "--stage", ""},
        {"--headless", "--seeds", ""},
        {"--headless", "--bot", ""},
        {"--headless", "--trace", ""},
        {"--data-dir", ""},
        {"--config", ""},
        // --verify with what it does not take.
        {"--verify", "--headless"},
        {"--verify", "--seconds", "5"},
        {"--verify", "--bot", "idle"},
        {"--verify", "--json"},
        {"--verify", "--trace", "t.csv"},
        {"--verify", "--record", "r.replay"},
        {"--verify", "--headless", "--seeds", "1-2"},
        {"--verify", "--screenshot", "a.png"},
        {"--verify", "--daily"},
    };
    for (const auto& args : cases) {
        // The arguments joined by spaces, only to tell in a failure message which row it was.
        std::string line;
        for (const auto& a : args) line += a + ' ';
        const CommandLine cl = parse(args);
        EXPECT_EQ(cl.action, CommandLine::Action::Error) << line;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the text begins with the prefix.
        EXPECT_EQ(cl.text.rfind("sufia: ", 0), 0u) << line << "-> " << cl.text;
        // Not even a closing newline is allowed in the text.
        EXPECT_EQ(cl.text.find('\n'), std::string::npos) << line << "-> " << cl.text;
    }
}

}  // namespace
}  // namespace sufia
