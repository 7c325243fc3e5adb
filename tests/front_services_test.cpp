// The desktop's outside services: the local leaderboard in the saved-progress database, the
// URL opener's refusals and its argument passing, and the configuration file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/Engine.h"
#include "frontend/GameCenterManager.h"
#include "runtime/config/Config.h"
#include "runtime/services/DesktopUrlOpener.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {
namespace {

// --- leaderboard ---------------------------------------------------------------------------------

struct LeaderboardTest : ::testing::Test {
    SqliteStore store = SqliteStore::in_memory();
    // Moves on by one at each reading, so two reports get different times and the order of equal
    // scores can be checked.
    std::int64_t clock = 1'000;
    // Declared after the store and the clock, because it is built on the store's database and its
    // time function reads the clock through this.
    LocalGameServices services{store.database(), "ayumi", "sufia.time", [this] { return clock++; }};
    Engine engine;

    void SetUp() override {
        ServiceSettings ids;
        // The same identifier the services were built with, so that reports made under
        // leaderboardID() land on the board the tests read.
        ids.leaderboard_id = "sufia.time";
        engine.set_service_settings(ids);
        engine.set_game_services(&services);
    }
    // Keeps the order in which best() returns the entries, so a comparison with a list checks the
    // ranking as well as the values.
    std::vector<std::int64_t> scores(std::string_view board) {
        std::vector<std::int64_t> out;
        for (const LeaderboardEntry& e : services.best(board)) out.push_back(e.score);
        return out;
    }
};

TEST_F(LeaderboardTest, ReportsCountOnlyOnceSignedInAndTheScreenShowsTheBestTenHighestFirst) {
    // A report before sign-in is dropped, not kept for later: 5000 would stand second in the list
    // below, and it is missing there.
    GameCenterManager::registRanking(GameCenterManager::leaderboardID(), 5000);
    EXPECT_TRUE(scores("sufia.time").empty()) << "no player signed in yet";

    GameCenterManager::connect();
    ASSERT_TRUE(services.signed_in());
    // Twelve scores for ten places, so the lowest two, 0 and 100, must fall off. The pair of 1200s
    // makes a tie, and 2147483647 is the largest 32-bit int, which must come through without
    // wrapping.
    for (int s : {300, 1200, 100, 900, 1200, 450, 2147483647, 0, 700, 650, 800, 120})
        GameCenterManager::registRanking(GameCenterManager::leaderboardID(), s);
    // Boards are kept apart: on the first board 99999 would take second place.
    GameCenterManager::registRanking("another.board", 99999);

    EXPECT_EQ(scores("sufia.time"),
              (std::vector<std::int64_t>{2147483647, 1200, 1200, 900, 800, 700, 650, 450, 300, 120}));
    const auto best = services.best("sufia.time");
    EXPECT_EQ(best[0].rank, 1);
    EXPECT_EQ(best[9].rank, 10);
    EXPECT_EQ(best[0].player, "ayumi");
    // Places 1 and 2 of the list hold the two 1200s, and the one reported first has the smaller
    // clock value.
    EXPECT_LT(best[1].reported_at, best[2].reported_at) << "equal scores: the earlier first";

    EXPECT_FALSE(services.screen_open());
    GameCenterManager::showRanking();
    EXPECT_TRUE(services.screen_open());
    // The screen holds the same ten rows as best(), not all twelve reports.
    EXPECT_EQ(services.screen_rows().size(), 10u);
    EXPECT_EQ(services.screen_rows()[0].score, 2147483647);
    services.close_screen();
    EXPECT_FALSE(services.screen_open());
}

TEST_F(LeaderboardTest, IdentifiersAreStoredAsTheyAreAndLiveBesideTheSavedProgress) {
    GameCenterManager::connect();
    // Pasted into the text of a statement, the quote would end the string and the rest would run
    // as SQL. The board must come back under exactly this name, and the next report must still
    // find its table.
    const std::string odd = "x'); DROP TABLE leaderboard_scores; --";
    GameCenterManager::registRanking(odd, 42);
    GameCenterManager::registRanking("sufia.time", 7);
    EXPECT_EQ(scores(odd), (std::vector<std::int64_t>{42}));
    EXPECT_EQ(scores("sufia.time"), (std::vector<std::int64_t>{7}));
    store.set("Coins", 321);  // the same file serves both
    EXPECT_EQ(store.get("Coins"), 321);
}

TEST(LeaderboardFileTest, ScoresSurviveReopeningTheSaveFile) {
    // The process id keeps two test runs at the same time out of each other's directory, and the
    // removal clears what an earlier run with the same id may have left.
    const auto dir = std::filesystem::temp_directory_path() / ("sufia-board-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // The store and the services are destroyed at the end of each round, so the second round can
    // know the first score only from the file: best() gives 1 entry, then 2.
    for (int run = 0; run < 2; ++run) {
        SqliteStore store = SqliteStore::open(dir / "progress.db");
        LocalGameServices services(store.database(), "p", "b");
        // Signing in comes before the report, since a score reported by nobody is not counted.
        services.initialise({});
        services.activate();
        services.sign_in(nullptr);
        services.report_score(100 + run, "b", nullptr);
        EXPECT_EQ(services.best("b").size(), static_cast<std::size_t>(run + 1));
    }
    std::filesystem::remove_all(dir);
}

// A save whose table was made by another hand, its columns allowing nulls, is read as it is:
// the last result's standing with a null verdict is "not checked", never a crash.
TEST(LeaderboardFileTest, AReplayWithANullVerdictStandsUncheckedInsteadOfCrashing) {
    SqliteStore store = SqliteStore::in_memory();
    const Database db = store.database();
    // Made before the services are initialised, so that they meet a table that is already there.
    // None of the columns says NOT NULL, which is what lets the later update clear the verdict.
    ASSERT_TRUE(
        db.exec("CREATE TABLE score_replays (id INTEGER PRIMARY KEY, board TEXT, entry_id INTEGER,"
                " rules_version INTEGER, state_hash TEXT, replay TEXT, verdict TEXT, UNIQUE (board, entry_id))"));
    LocalGameServices services(db, "p", "b");
    // Supplies the run that goes with a reported score; without one there would be no replay row
    // whose verdict could be cleared.
    services.set_run_source([] { return std::optional<RunRecord>(RunRecord{"the replay", 1, "ab", "", ""}); });
    services.initialise({});
    services.activate();
    services.sign_in(nullptr);
    services.report_score(100, "b", nullptr);
    // Pending proves that the row was written with a verdict. Otherwise the None expected below
    // could simply mean that no replay had been stored.
    ASSERT_EQ(services.last_standing().check, Standing::Check::Pending);
    ASSERT_TRUE(db.exec("UPDATE score_replays SET verdict = NULL"));
    const Standing s = services.last_standing();
    EXPECT_TRUE(s.known);
    // The null affects the check alone: the score is still known and still ranks first.
    EXPECT_EQ(s.rank, 1);
    EXPECT_EQ(s.check, Standing::Check::None);
}

// --- URL opener ------------------------------------------------------------------------------------

TEST(UrlOpenerTest, OnlyHttpAndHttpsAddressesWithAHostArePassed) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // The first four pass: the scheme may be in capitals, and a user part, port, query and
    // fragment are allowed. The others fail for another scheme or none, a leading dash, a missing
    // host (a port alone does not count as one), a space, a control character or a byte outside
    // ASCII. A hex escape takes in all hex digits that follow it, so the character after one must
    // not be a hex digit.
    const Case cases[] = {
        {"https://maker.test/", true},
        {"http://maker.test", true},
        {"HTTPS://Maker.Test/app?id=1&x=%20#top", true},
        {"https://user@maker.test:8443/p", true},
        {"", false},
        {"maker.test", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://maker.test/", false},
        {"-https://maker.test/", false},
        {"--help", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"https://maker.test/a b", false},
        {"https://maker.test/\n", false},
        {"https://maker.test/\x1b[2J", false},
        {"https://mak\xc3\xa9r.test/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(url_allowed(c.url), c.allowed) << c.url;
    // Well formed but 19 + 2100 = 2119 characters long, so its length alone gets it refused.
    EXPECT_FALSE(url_allowed("https://maker.test/" + std::string(2100, 'a')));
}

TEST(UrlOpenerTest, RefusedAddressesStartNothingAndAllowedOnesArriveAsOneUntouchedArgument) {
    const auto dir = std::filesystem::temp_directory_path() / ("sufia-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A stand-in opener that writes the argument it was given to a file.
    const auto script = dir / "opener";
    const auto out = dir / "arg";
    {
        // The inner block closes the stream before the script is used: the text must be written
        // out, and Linux does not execute a file that is still open for writing.
        std::ofstream f(script);
        // Writes the first argument alone, without a newline. An address split into several
        // arguments would arrive cut short and fail the comparison.
        f << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out.string() << "'\n";
    }
    // The opener is started as a program, so the file needs execute permission.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    DesktopUrlOpener opener(script.string());

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // One refusal gives exactly one line, and that line names the refused address.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("file:///etc/passwd"), std::string::npos);
    // No child process was started for the refused address.
    EXPECT_EQ(opener.running(), 0u);

    // A shell would act on the $( ), the backticks, the semicolon, the quotes and the bar. Getting
    // the text back byte for byte shows that none of them was interpreted on the way.
    const std::string url = "https://maker.test/?q=$(touch%20x)&a=`id`;b='c'|d";
    ASSERT_TRUE(opener.open(url));
    std::string got;
    // The script runs beside the test, so its file may be missing or half written at first. A
    // failed read gives an empty string and another try, up to 500 times 10 ms, or 5 s.
    for (int i = 0; i < 500 && got != url; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        got.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(got, url);
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
    std::filesystem::remove_all(dir);
}

TEST(UrlOpenerTest, AMissingOpenerProgramIsAFailureNotASuccess) {
    // The address itself is acceptable, so the failure can come only from the program that does
    // not exist.
    DesktopUrlOpener opener("/nonexistent/sufia-opener");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(opener.open("https://maker.test/"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("could not start"), std::string::npos);
}

// --- configuration -----------------------------------------------------------------------------------

struct ConfigTest : ::testing::Test {
    std::filesystem::path dir;
    std::string saved_xdg;
    // Tells an unset variable from one set to an empty string, which saved_xdg alone cannot;
    // TearDown must unset the first and put back the second.
    bool had_xdg = false;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("sufia-config-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (const char* x = std::getenv("XDG_CONFIG_HOME")) {
            had_xdg = true;
            // Copied into a string because the pointer from getenv may no longer be valid once
            // setenv changes the variable.
            saved_xdg = x;
        }
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    // The environment belongs to the whole process, so a value left behind would reach the tests
    // that run later.
    void TearDown() override {
        if (had_xdg) ::setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path write(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before a caller loads it. An existing file is replaced.
        std::ofstream(p) << text;
        return p;
    }
    // Compares field by field. A setting added to ServiceSettings must be added here too, or the
    // tests against the defaults will not notice it.
    static bool same(const ServiceSettings& a, const ServiceSettings& b) {
        return a.ad_application_id == b.ad_application_id && a.banner_unit_android == b.banner_unit_android &&
               a.banner_unit_ios == b.banner_unit_ios && a.video_unit_android == b.video_unit_android &&
               a.video_unit_ios == b.video_unit_ios && a.leaderboard_id == b.leaderboard_id &&
               a.home_page_url == b.home_page_url && a.ios_store_url == b.ios_store_url &&
               a.android_store_url == b.android_store_url;
    }
};

TEST_F(ConfigTest, NoFileAtTheDefaultPlaceMeansDefaultsSilently) {
    ::testing::internal::CaptureStderr();
    // An empty path means the default place, which SetUp has pointed at an empty directory.
    const Config c = load_config("");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(c.error.empty());
    EXPECT_TRUE(same(c.services, default_service_settings()));
    // Checked separately because same() would also be content with two empty identifiers.
    EXPECT_FALSE(c.services.leaderboard_id.empty());
    EXPECT_EQ(default_config_path(), dir / "sufia" / "sufia.toml");
}

TEST_F(ConfigTest, TheDocumentedExampleHoldsExactlyTheDefaults) {
    // Goes from this source file up past tests to the project root, so the source tree must be
    // present when the test runs.
    const auto example = std::filesystem::path(__FILE__).parent_path().parent_path() / "config" / "sufia.example.toml";
    ::testing::internal::CaptureStderr();
    const Config c = load_config(example.string());
    // Unknown settings cause a warning, so silence also shows that the example contains no
    // misspelt name.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(c.error.empty()) << c.error;
    EXPECT_TRUE(same(c.services, default_service_settings()));
    EXPECT_FALSE(c.muted);
}

TEST_F(ConfigTest, TheDefaultPlaceIsReadAndACommandLinePathOverridesIt) {
    write(dir / "sufia" / "sufia.toml", "[leaderboard]\nleaderboard_id = \"from.default.place\"\n");
    EXPECT_EQ(load_config("").services.leaderboard_id, "from.default.place");

    const auto other = write(dir / "other.toml",
                             "[adverts]\nvideo_unit_android = \"v-1\"\n"
                             "[links]\nhome_page = \"https://maker.test/\"\n");
    const Config c = load_config(other.string());
    EXPECT_EQ(c.source, other.string());
    EXPECT_EQ(c.services.video_unit_android, "v-1");
    EXPECT_EQ(c.services.home_page_url, "https://maker.test/");
    // The file at the default place still says from.default.place. Getting the built-in value
    // shows that a path on the command line replaces that file and is not merged with it.
    EXPECT_EQ(c.services.leaderboard_id, default_service_settings().leaderboard_id)
        << "what the file leaves out keeps its default";
}

TEST_F(ConfigTest, ABadFileGivesOneErrorLineAndTheDefaults) {
    struct Case {
        const char* name;
        const char* text;
        // Text the error must contain: the line number where the file cannot be parsed, such as :3
        // for the unclosed [adverts on its third line, and otherwise the name of the offending
        // setting.
        const char* mentions;
    };
    // Each file also holds a good setting, which must not be used either.
    const Case cases[] = {
        {"syntax", "[links]\nhome_page = \"https://kept.test/\"\n[adverts\n", ":3"},
        {"unterminated", "[links]\nhome_page = \"https://kept.test/\n", ":2"},
        {"wrong kind", "[adverts]\napplication_id = \"kept\"\n[leaderboard]\nleaderboard_id = 5\n",
         "leaderboard.leaderboard_id"},
        {"not a table", "links = \"https://kept.test/\"\n[leaderboard]\nleaderboard_id = \"kept\"\n", "\"links\""},
        {"unsafe link", "[adverts]\napplication_id = \"kept\"\n[links]\nios_store = \"file:///etc/passwd\"\n",
         "links.ios_store"},
        {"empty id", "[links]\nhome_page = \"https://kept.test/\"\n[adverts]\napplication_id = \"\"\n",
         "adverts.application_id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same bad.toml.
        const auto p = write(dir / "bad.toml", c.text);
        ::testing::internal::CaptureStderr();
        const Config cfg = load_config(p.string());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(p.string()), std::string::npos) << err;
        EXPECT_NE(err.find("default"), std::string::npos) << err;
        EXPECT_NE(cfg.error.find(c.mentions), std::string::npos) << cfg.error;
        EXPECT_TRUE(same(cfg.services, default_service_settings())) << "nothing of a bad file is used";
    }
}

TEST_F(ConfigTest, AMissingCommandLineFileIsReportedAndAnUnknownSettingOnlyWarned) {
    ::testing::internal::CaptureStderr();
    // A file asked for by name must exist, unlike the one at the default place, whose absence is
    // silent.
    Config c = load_config((dir / "nope.toml").string());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot read"), std::string::npos);
    EXPECT_TRUE(same(c.services, default_service_settings()));

    // The misspelt name comes first, so the correct one after it is read only if the loader
    // carries on past the warning.
    const auto p = write(dir / "typo.toml", "[leaderboard]\nleaderbord_id = \"x\"\nleaderboard_id = \"y\"\n");
    ::testing::internal::CaptureStderr();
    c = load_config(p.string());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("leaderboard.leaderbord_id"), std::string::npos) << err;
    EXPECT_TRUE(c.error.empty());
    EXPECT_EQ(c.services.leaderboard_id, "y");
}

}  // namespace
}  // namespace sufia
