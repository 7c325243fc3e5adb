// Headless runs start from the saved field as from the saved bank: the run takes the field
// from the save in --data-dir (reading, never writing it), carries it in its replay, and the
// replay reproduces the run exactly.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/sim/Bot.h"
#include "app/sim/Headless.h"
#include "field/FieldSnapshot.h"
#include "runtime/store/FieldSnapshotStore.h"
#include "runtime/store/SqliteStore.h"
#include "scenes/PusherField.h"

namespace sufia::sim {
namespace {

namespace fs = std::filesystem;

// Part of the starting pile, as the stage lays it (the field is turned half round).
StoredField small_field(int coins) {
    std::vector<FieldPiece> pieces;
    // Stops at the wanted number of coins, or sooner if the pile holds fewer.
    for (const Vec3& p : pusher_field_pile(PusherFieldLayout{})) {
        if (static_cast<int>(pieces.size()) == coins) break;
        // The half turn applies to the place and the rotation alike: a coin at (1, 2, 3) goes to
        // (-1, 2, -3), turned 180 degrees about y.
        pieces.push_back({0, {-p.x, p.y, -p.z}, from_euler_degrees(0, 180.f, 0)});
    }
    // One piece of another kind comes on top of the coins, so the record holds one more piece than
    // asked for.
    pieces.push_back({3, {0.5f, 0.6f, -1.f}, {}});
    return encode_field(pieces);
}

std::string file_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(FieldReplay, TheReplayTextCarriesTheFieldExactly) {
    Replay r;
    r.seconds = 5;
    r.field = small_field(40);
    std::stringstream text;
    write_replay(text, r);
    Replay back;
    // An empty string means the text was accepted; the bad texts below must each return something
    // else.
    ASSERT_EQ(parse_replay(text, back), "");
    EXPECT_EQ(back.field, r.field);

    const struct {
        const char* what;
        const char* text;
    } bad[] = {
        {"a piece with no field line", "sufia-replay 1\nstage medal\nseed 1\nseconds 5\npiece c 0 0 0 1 0 0 0\nend\n"},
        {"two field lines", "sufia-replay 1\nstage medal\nseed 1\nseconds 5\nfield 1\nfield 1\nend\n"},
        {"a field format that is no number", "sufia-replay 1\nstage medal\nseed 1\nseconds 5\nfield one\nend\n"},
    };
    for (const auto& c : bad) {
        std::istringstream in(c.text);
        EXPECT_NE(parse_replay(in, back), "") << c.what;
    }
}

// Three runs share one seed and length: one without a save, one from the save, and one from the
// replay that the second recorded.
TEST(FieldReplay, AHeadlessRunStartsFromTheSavedFieldReadOnlyAndItsReplayReplaysIt) {
    const fs::path dir = fs::path(SUFIA_TEST_OUTPUT_DIR) / "field-replay";
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    {
        // The inner block closes the store before the file's bytes are taken, so whatever closing
        // writes is already in them.
        SqliteStore save = SqliteStore::open(dir / "data" / "progress.db");
        save.set("Coins", 400);
        FieldSnapshotStore(save.database()).save_field(small_field(50));
    }
    const std::string before = file_bytes(dir / "data" / "progress.db");

    auto run = [&](std::vector<std::string> extra) {
        HeadlessOptions o;
        o.seconds = 3;
        o.seed = 9;
        o.json = true;
        o.config = "/nonexistent-settings-file-for-tests";
        o.record = (dir / "run.replay").string();
        for (std::size_t i = 0; i + 1 < extra.size(); i += 2) {
            if (extra[i] == "data") o.data_dir = extra[i + 1];
            // A replaying run must not record, or it would write to the very file it reads.
            if (extra[i] == "replay") o.replay = extra[i + 1], o.record.clear();
        }
        testing::internal::CaptureStdout();
        EXPECT_EQ(run_headless(o), 0);
        return nlohmann::json::parse(testing::internal::GetCapturedStdout());
    };
    const auto fresh = run({});
    // Both runs record to the same path, so the run from the save has to come second for its
    // replay to be the one left there.
    const auto from_save = run({"data", (dir / "data").string()});
    EXPECT_EQ(file_bytes(dir / "data" / "progress.db"), before) << "the player's save is only read";
    EXPECT_EQ(from_save["bank_start"], 400);
    EXPECT_NE(from_save["state_hash"], fresh["state_hash"]);
    // The margin of 40 leaves room for coins that drop off during the run.
    EXPECT_LT(from_save["coins_on_field"].get<int>(), fresh["coins_on_field"].get<int>() - 40)
        << "50 coins laid, not the pile of " << PusherFieldLayout{}.pile;

    // No data folder is given here, so the saved field can reach this run only through the replay.
    const auto replayed = run({"replay", (dir / "run.replay").string()});
    EXPECT_EQ(replayed["state_hash"], from_save["state_hash"]);
    EXPECT_EQ(replayed["coins_on_field"], from_save["coins_on_field"]);
}

}  // namespace
}  // namespace sufia::sim
