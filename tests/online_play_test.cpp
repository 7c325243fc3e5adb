// The game's side of ranked online plays, on the real session: the [online] setting, the
// stored items of a ranked play kept apart from the player's (ItemOverlay), and a time stage
// started on a server's ticket carrying that play's id and start values in its record.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/session/ItemOverlay.h"
#include "app/session/Session.h"
#include "app/session/TimeRuns.h"
#include "engine/Engine.h"
#include "runtime/config/Config.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {
namespace {

TEST(OnlineSetting, AServerAddressIsTakenAnythingElsePlaysOfflineWithOneLine) {
    struct Case {
        const char* text;
        const char* url;  // what the game uses
        int warnings;     // lines about it
    };
    for (Case c : {Case{"[online]\nurl = \"http://127.0.0.1:8080\"\n", "http://127.0.0.1:8080", 0},
                   Case{"[online]\nurl = \"https://scores.example.org\"\n", "https://scores.example.org", 0},
                   Case{"[online]\nurl = \"\"\n", "", 0}, Case{"", "", 0},
                   Case{"[online]\nurl = \"ftp://scores.example.org\"\n", "", 1},
                   Case{"[online]\nurl = \"127.0.0.1:8080\"\n", "", 1}, Case{"[online]\nurl = \"http://a b\"\n", "", 1},
                   Case{"[online]\nadress = \"http://x\"\n", "", 1}}) {
        SCOPED_TRACE(c.text);
        const std::string text = std::string(c.text) + "[leaderboard]\nleaderboard_id = \"kept\"\n";
        const Config cfg = parse_config(text, "sufia.toml");
        EXPECT_EQ(cfg.error, "");
        EXPECT_EQ(cfg.online_url, c.url);
        ASSERT_EQ(static_cast<int>(cfg.warnings.size()), c.warnings);
        if (c.warnings) {
            EXPECT_NE(cfg.warnings[0].find("online."), std::string::npos) << cfg.warnings[0];
        }
        EXPECT_EQ(cfg.services.leaderboard_id, "kept") << "the rest of the file still counts";
    }
    // A setting of the wrong kind is the file's error, as for every other setting.
    EXPECT_NE(parse_config("[online]\nurl = 8080\n", "sufia.toml").error, "");
}

TEST(ItemOverlay, ARankedPlaySpendsOnlyWhatItWonAndTheSaveKeepsTheRest) {
    struct Case {
        int saved;      // the player's count before the play
        int granted;    // the ticket's start value
        int won, used;  // in the play
        int after;      // the player's count after it
    };
    for (Case c : {Case{5, 0, 0, 0, 5}, Case{5, 0, 3, 1, 7}, Case{5, 0, 2, 2, 5}, Case{98, 0, 4, 0, 99},
                   Case{0, 0, 1, 0, 1}, Case{4, 2, 0, 2, 4}, Case{4, 2, 3, 1, 6}}) {
        SCOPED_TRACE(testing::Message() << c.saved << " " << c.granted << " " << c.won << " " << c.used);
        SqliteStore save = SqliteStore::in_memory();
        save.set("item1", c.saved);
        save.set("Coins", 321);
        ItemOverlay play(save);
        play.begin({{"item1", c.granted}});
        EXPECT_EQ(play.get("item1"), c.granted);
        EXPECT_EQ(play.get("item2"), 0);
        EXPECT_EQ(play.get("Coins"), 321) << "other keys are the save's";
        for (int i = 0; i < c.won; ++i) play.set("item1", play.get("item1") + 1);
        for (int i = 0; i < c.used; ++i) play.set("item1", play.get("item1") - 1);
        play.set("Coins", 400);
        EXPECT_EQ(save.get("item1"), c.saved) << "untouched during the play";
        EXPECT_EQ(save.get("Coins"), 400);
        play.fold_into_save();
        EXPECT_EQ(save.get("item1"), c.after);
        play.fold_into_save();
        EXPECT_EQ(save.get("item1"), c.after) << "folded once";
    }
}

TEST(RankedPlay, ATicketsPlayRunsOnItsSeedFromItsStartValuesAndGivesTheSaveBackAfter) {
    SessionSetup setup;
    setup.seed = 7;
    setup.config = load_config("/nonexistent-settings-file-for-tests");
    setup.time_runs = true;
    Session session(SqliteStore::in_memory(), std::move(setup));
    Engine& engine = session.engine();
    TimeRuns& runs = *session.time_runs();
    int asked = 0;
    std::optional<TimeRuns::Ticket> next = TimeRuns::Ticket{"p-41", 123456789, {{"item1", 0}}};
    runs.set_ticket_source([&] {
        ++asked;
        return std::exchange(next, std::nullopt);
    });
    session.store().set("item1", 6);
    session.store().set("item3", 2);

    ASSERT_TRUE(session.start("time"));
    EXPECT_EQ(runs.play_seed(), 123456789u);
    EXPECT_EQ(runs.play(), "p-41");
    EXPECT_NE(engine.store(), static_cast<IntStore*>(&session.store()));
    EXPECT_EQ(engine.store()->get("item1"), 0);
    EXPECT_EQ(engine.store()->get("item3"), 0);
    for (int i = 0; i < 60; ++i) engine.step_frame();
    engine.store()->set("item3", 1);  // an item won in the play
    const std::optional<RunRecord> rec = runs.record();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->play, "p-41");
    for (const char* line : {"seed 123456789\n", "start item1 0\n", "start item2 0\n", "start item3 0\n"})
        EXPECT_NE(rec->replay.find(line), std::string::npos) << line << rec->replay;

    // The play ends: the engine reads the save again, with what the play won added.
    ASSERT_TRUE(session.start("TopMenu"));
    EXPECT_EQ(engine.store(), static_cast<IntStore*>(&session.store()));
    EXPECT_EQ(session.store().get("item1"), 6);
    EXPECT_EQ(session.store().get("item3"), 3);

    // No ticket at hand: a plain local play from the player's own items, kept locally only.
    ASSERT_TRUE(session.start("time"));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(runs.play(), "");
    EXPECT_EQ(engine.store(), static_cast<IntStore*>(&session.store()));
    EXPECT_EQ(runs.record()->play, "");
    EXPECT_NE(runs.record()->replay.find("start item1 6\n"), std::string::npos);

    // The day's stage never asks for a ticket, and online it too starts from no stored items.
    session.store().set(TimeRuns::kDailyMark, 1);
    ASSERT_TRUE(session.start("time"));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(runs.day().empty());
    EXPECT_EQ(engine.store()->get("item1"), 0);
    EXPECT_NE(runs.record()->replay.find("start item1 0\n"), std::string::npos);
    ASSERT_TRUE(session.start("TopMenu"));
    EXPECT_EQ(session.store().get("item1"), 6);
}

}  // namespace
}  // namespace sufia
