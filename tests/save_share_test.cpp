// One game per save: the game that saves holds the save's lock for its whole run; a second
// window on the same save says so in one line, plays on the save's values without saving
// (so the last to exit never writes over the other's coins) and does not read the first
// one's field on trial as a game that died. The lock goes with its process, however it ends.

#include <gtest/gtest.h>

#include <csignal>

#include "field/FieldSnapshot.h"
#include "runtime/store/FieldSnapshotStore.h"
#include "runtime/store/SaveLock.h"
#include "tests/support/GameOnDisk.h"

namespace sufia {
namespace {

using namespace disk;

std::size_t coins_on_field() { return find_all_with_tag("COIN").size(); }

TEST(OneGamePerSave, ASecondWindowSaysSoInOneLineAndPlaysWithoutSavingAndNoCoinIsLost) {
    const fs::path dir = fresh_folder("two-windows");
    // A field left by an earlier play, laid (and on trial) when the first window enters.
    const StoredField kept = encode_field({{0, {0, 0.08f, 0}, {}}, {0, {1, 0.08f, 0}, {}}, {0, {-1, 0.08f, 1}, {}}});
    {
        SqliteStore s = SqliteStore::open(dir / "progress.db");
        s.set("Coins", 1000);
        FieldSnapshotStore(s.database()).save_field(kept);
    }
    testing::internal::CaptureStderr();
    auto first = game_on(dir);
    ASSERT_TRUE(first->store().persistent());
    CoinMain* a = enter_medal(*first);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->onTrial());

    // The second window starts while the first plays, banks coins of its own and leaves after
    // the first has left: without the lock its exit would write its bank over the first's.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    char byte = 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto g = game_on(dir);
        CoinMain* b = enter_medal(*g);
        const bool started = !g->store().persistent() && b && b->CoinScore == 1000 && coins_on_field() == 3;
        byte = started ? 'y' : 'n';  // not saving; the saved field laid, not the pile
        if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(3);
        b->addCoinScore(77);
        ::_exit(leave(*g) ? 0 : 4);
    }
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    a->addCoinScore(250);
    ASSERT_TRUE(leave(*first));
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    first.reset();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(err), 1) << err;
    EXPECT_NE(err.find("another window is playing on this save"), std::string::npos) << err;
    EXPECT_EQ(err.find("stopped the game"), std::string::npos) << err;

    SqliteStore after = SqliteStore::open(dir / "progress.db");
    EXPECT_TRUE(after.persistent()) << "the lock went with the first window";
    EXPECT_EQ(after.get("Coins"), 1250) << "the first window's coins, not written over by the second's exit";
}

TEST(OneGamePerSave, TheLockGoesWithItsProcessHoweverItEndsAndAReadLeavesItAlone) {
    const fs::path dir = fresh_folder("lock");
    const fs::path save = dir / "progress.db";
    int status = 0;
    // A game killed while it holds the lock.
    in_child(
        [&] {
            SaveLock held = SaveLock::take(save);
            if (!held.held()) return 3;
            std::raise(SIGKILL);
            return 4;
        },
        status);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(SaveLock::taken_by_other(save));
    SaveLock mine = SaveLock::take(save);
    ASSERT_TRUE(mine.held());
    EXPECT_FALSE(SaveLock::take(save).held()) << "a second taker is refused, in this process too";
    // A read (the headless game) sees the holder and takes nothing from it.
    const std::string err = in_child([&] { return SaveLock::taken_by_other(save) ? 0 : 3; }, status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    testing::internal::CaptureStderr();  // (there is no save file yet: a new player's values)
    SqliteStore read = SqliteStore::open(save, StoreOpenOptions{.read_only = true});
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(read.beside_other_game());
    EXPECT_TRUE(mine.held());
}

}  // namespace
}  // namespace sufia
