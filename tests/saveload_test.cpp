// Saved progress on the real SQLite store: the read-time lift of the bank, item bounds, the
// keys as stored, and a corrupt save file on disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "frontend/SaveLoad.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {
namespace {

// Gives each test an empty in-memory store, attached to the engine before SaveLoad is called. The
// store is declared before the engine, so it is destroyed after it.
struct SaveLoadTest : ::testing::Test {
    SqliteStore store = SqliteStore::in_memory();
    Engine engine;
    void SetUp() override { engine.set_store(&store); }
};

// Reading has a side effect: a missing key is written with its default, 100 for the bank and 0 for
// an item. Only the key asked for appears, so item1 stays absent after item2 is read.
TEST_F(SaveLoadTest, FreshStoreCreatesEachKeyWithItsDefaultOnFirstRead) {
    EXPECT_FALSE(store.has("Coins"));
    EXPECT_EQ(SaveLoad::CoinLoad(), 100);
    EXPECT_EQ(store.get("Coins"), 100);
    EXPECT_EQ(SaveLoad::itemsLoad(2), 0);
    EXPECT_TRUE(store.has("item2"));
    EXPECT_FALSE(store.has("item1"));
}

TEST_F(SaveLoadTest, CoinLoadLiftsLowBanksTo100AndKeepsOthers) {
    struct Case {
        std::int32_t stored, loaded;
    };
    // 99 and 100 sit on either side of the limit: 99 is lifted by one, 100 is left alone. The
    // second check reads the store directly, to see that the lift was saved and not just returned.
    for (Case c : {Case{99, 100}, Case{0, 100}, Case{-5, 100}, Case{100, 100}, Case{500, 500}}) {
        store.set("Coins", c.stored);
        EXPECT_EQ(SaveLoad::CoinLoad(), c.loaded) << c.stored;
        EXPECT_EQ(store.get("Coins"), c.loaded) << "lifted value is written back";
    }
    SaveLoad::CoinSave(0);
    EXPECT_EQ(store.get("Coins"), 0);  // saved unchanged; lifted at the next load
    EXPECT_EQ(SaveLoad::CoinLoad(), 100);
}

TEST_F(SaveLoadTest, ItemCountsStayWithin0And99) {
    // Using an item nobody owns must leave 0, not -1. The fallback of -1 tells a stored 0 from a
    // key that was never written.
    SaveLoad::itemsUse(1);
    EXPECT_EQ(store.get("item1", -1), 0);
    store.set("item3", 98);
    // 98 + 1 reaches the cap of 99, and the next grant leaves it there.
    SaveLoad::itemPlus(3, 1);
    EXPECT_EQ(SaveLoad::itemsLoad(3), 99);
    SaveLoad::itemPlus(3, 1);
    EXPECT_EQ(SaveLoad::itemsLoad(3), 99);
    store.set("item2", 2);
    SaveLoad::itemsUse(2);
    EXPECT_EQ(SaveLoad::itemsLoad(2), 1);
    // The largest 32-bit signed value: adding 1 before applying the cap would overflow.
    store.set("item2", 2147483647);  // edited by hand: a grant must not wrap around
    SaveLoad::itemPlus(2, 1);
    EXPECT_EQ(SaveLoad::itemsLoad(2), 99);
}

// Gives each test a folder path of its own, named after the test. SetUp clears leftovers but does
// not create the folder, so a test that needs it beforehand makes it itself.
struct SaveFileTest : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("sufia-store-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(SaveFileTest, ValuesSurviveARestartAndAMissingFolderIsCreated) {
    const auto file = dir / "nested" / "progress.db";
    {
        // The inner scope closes the store, so the values read below must come from the file.
        SqliteStore s = SqliteStore::open(file);
        EXPECT_TRUE(s.persistent());
        s.set("Coins", 321);
        s.set("item1", 4);
    }
    SqliteStore again = SqliteStore::open(file);
    EXPECT_EQ(again.get("Coins"), 321);
    EXPECT_EQ(again.get("item1"), 4);
}

TEST_F(SaveFileTest, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    std::filesystem::create_directories(dir);
    const auto file = dir / "progress.db";
    {
        std::ofstream f(file, std::ios::binary);
        f << "this is not a database, but the player's file all the same";
    }
    ::testing::internal::CaptureStderr();
    // Only the opening is captured, and it must report the trouble in exactly one line.
    SqliteStore s = SqliteStore::open(file);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_FALSE(s.moved_aside().empty());
    EXPECT_TRUE(std::filesystem::exists(s.moved_aside()));  // kept, never deleted
    std::ifstream kept(s.moved_aside());
    // The empty braces stand for the end-of-stream iterator, so this reads the whole file.
    std::string content((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_NE(content.find("player's file"), std::string::npos);
    EXPECT_TRUE(s.persistent());
    EXPECT_FALSE(s.has("Coins"));
    s.set("Coins", 150);
    // A second store opened on the same path sees the value, which shows that the replacement file
    // is in use.
    EXPECT_EQ(SqliteStore::open(file).get("Coins"), 150);
}

TEST_F(SaveFileTest, TruncatedDatabaseIsMovedAsideToo) {
    const auto file = dir / "progress.db";
    {
        SqliteStore s = SqliteStore::open(file);
        // Enough keys to make the file longer than the cut below; resize_file would otherwise
        // extend it.
        for (int i = 0; i < 200; ++i) s.set("key" + std::to_string(i), i);
    }
    // SQLite's header is the first 100 bytes, so the file still begins like a database and the
    // damage lies further in.
    std::filesystem::resize_file(file, 1500);  // a torn write: header survives, pages do not
    ::testing::internal::CaptureStderr();
    SqliteStore s = SqliteStore::open(file);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(s.moved_aside().empty());
    s.set("Coins", 120);
    EXPECT_EQ(s.get("Coins"), 120);
}

TEST_F(SaveFileTest, UnusableLocationFallsBackToThisRunOnly) {
    std::filesystem::create_directories(dir);
    // A plain file in the place of a parent folder stops even root from creating the path, which
    // permissions would not.
    std::ofstream(dir / "blocker") << "a file where the data folder should be";
    ::testing::internal::CaptureStderr();
    SqliteStore s = SqliteStore::open(dir / "blocker" / "progress.db");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(s.persistent());
    EXPECT_NE(err.find("will not be saved"), std::string::npos);
    // The store must still work as memory for the run.
    s.set("Coins", 7);
    EXPECT_EQ(s.get("Coins"), 7);
}

// Walks down the order of precedence, removing each source before trying the next. The argument
// and SUFIA_DATA_DIR are used as they are, while the XDG and HOME paths get a "sufia" folder
// added.
TEST(DataDirectory, CommandLineThenEnvironmentThenXdg) {
    EXPECT_EQ(data_directory("/tmp/x"), std::filesystem::path("/tmp/x"));
    setenv("SUFIA_DATA_DIR", "/tmp/from-env", 1);
    EXPECT_EQ(data_directory(""), std::filesystem::path("/tmp/from-env"));
    unsetenv("SUFIA_DATA_DIR");
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(data_directory(""), std::filesystem::path("/tmp/xdg/sufia"));
    setenv("XDG_DATA_HOME", "relative/ignored", 1);  // XDG: relative paths are invalid
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(data_directory(""), std::filesystem::path("/home/player/.local/share/sufia"));
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace sufia
