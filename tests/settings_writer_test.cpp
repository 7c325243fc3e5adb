// The sound setting the game writes into its settings file: the M key's state read back, every
// other line kept, the write atomic (a temp file renamed over the old one), and a file or
// folder that cannot take it reported without harm.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/config/Config.h"
#include "runtime/config/SettingsWriter.h"

namespace sufia {
namespace {

namespace fs = std::filesystem;

// Two levels are exercised here: with_mute_setting as a pure text edit that gives back new text or
// nothing, and save_mute_setting on real files, where an empty string means success and any other
// string is the error to report. Results are judged mostly by parsing them again with parse_config
// or load_config, so the tests hold the meaning of the settings and not the exact layout of the
// text. The file tests run in a scratch folder from the SettingsFile fixture, which also lets them
// count entries to catch a leftover temp file.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SettingsWriter, TheMuteStateIsSetInAnySettingsTextAndEverythingElseIsKept) {
    struct Case {
        const char* what;
        const char* text;
        bool muted;
    };
    const Case cases[] = {
        {"an empty file", "", true},
        {"settings without a sound table", "# mine\n[links]\nhome_page = \"https://example.org/\"\n", true},
        {"a sound table that says the opposite", "[sound]\nmute = true # M\n[links]\nhome_page = \"\"\n", false},
        {"a sound table without the key", "[sound]\n\n[links]\nios_store = \"https://example.org/i\"\n", true},
        {"a file without its last newline", "[links]\nhome_page = \"https://example.org/\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The input's own parse supplies the expected links, so a case needs no expected text, and
        // a typo in a case fails here and not in the edit.
        const Config before = parse_config(c.text, "before");
        ASSERT_TRUE(before.error.empty()) << before.error;
        const std::optional<std::string> out = with_mute_setting(c.text, c.muted);
        ASSERT_TRUE(out);
        const Config after = parse_config(*out, "after");
        EXPECT_TRUE(after.error.empty()) << after.error;
        // front() is evaluated only when the expectation fails, that is when there is a warning to
        // show.
        EXPECT_TRUE(after.warnings.empty()) << after.warnings.front();
        EXPECT_EQ(after.muted, c.muted);
        EXPECT_EQ(after.services.home_page_url, before.services.home_page_url);
        EXPECT_EQ(after.services.ios_store_url, before.services.ios_store_url);
        if (std::string(c.text).find("# mine") != std::string::npos) {
            EXPECT_NE(out->find("# mine"), std::string::npos);
        }
        // Setting it again changes nothing.
        EXPECT_EQ(with_mute_setting(*out, c.muted), out);
    }
    // Two refusals: text that does not parse at all, then text that parses but gives mute a string
    // where a boolean belongs.
    EXPECT_FALSE(with_mute_setting("[links\nhome_page = 3", true)) << "a broken file is not to be touched";
    EXPECT_FALSE(with_mute_setting("[sound]\nmute = \"yes\"\n", true));
}

// The folder's name joins the process id and the test's name, so tests running in parallel do not
// share files; SetUp clears what an earlier run with the same id may have left.
struct SettingsFile : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sufia-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Counts direct children only: a file left inside a subfolder would not show.
    std::size_t entries() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    }
};

TEST_F(SettingsFile, TheStateIsWrittenThroughATempFileAndReadBackAtTheNextStart) {
    // The folder "new" does not exist yet, so the first save has to create it.
    const fs::path file = dir / "new" / "sufia.toml";
    EXPECT_EQ(save_mute_setting(file, true), "");
    EXPECT_TRUE(load_config(file.string()).muted);
    // The player's own lines stay, and the file keeps its mode.
    { std::ofstream(file) << "# my settings\n[links]\nhome_page = \"https://example.org/\"\n"; }
    ::chmod(file.c_str(), 0640);
    // The rewrite above dropped the sound table, so this save must add it again beside the
    // player's lines.
    EXPECT_EQ(save_mute_setting(file, true), "");
    const Config cfg = load_config(file.string());
    EXPECT_TRUE(cfg.muted);
    EXPECT_EQ(cfg.services.home_page_url, "https://example.org/");
    EXPECT_NE(slurp(file).find("# my settings"), std::string::npos);
    // A renamed temp file brings its own mode along, so 0640 survives only if it is carried over.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(save_mute_setting(file, false), "");
    EXPECT_FALSE(load_config(file.string()).muted);
    // entries() would look at dir, which holds just "new"; the temp file would lie beside the
    // settings file, so that folder is counted.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path())) ++files;
    EXPECT_EQ(files, 1u) << "a temp file was left behind";
}

// Renaming over the link's own path would turn it into a regular file and leave real.toml unmuted;
// both are checked.
TEST_F(SettingsFile, ALinkedFileIsWrittenWhereItPointsAndTheLinkStays) {
    const fs::path real = dir / "real.toml", link = dir / "sufia.toml";
    { std::ofstream(real) << "[links]\nhome_page = \"\"\n"; }
    fs::create_symlink(real, link);
    EXPECT_EQ(save_mute_setting(link, true), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(load_config(real.string()).muted);
}

TEST_F(SettingsFile, WhatCannotTakeTheSettingIsReportedAndLeftAsItWas) {
    const fs::path broken = dir / "broken.toml";
    { std::ofstream(broken) << "[links\n"; }
    const fs::path blocker = dir / "a-file";
    { std::ofstream(blocker) << "x"; }
    // Opening a FIFO to read normally blocks until a writer appears, so a careless read would hang
    // the test.
    const fs::path fifo = dir / "fifo.toml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "folder.toml");
    const fs::path kept = dir / "read-only.toml";  // the player's choice: never replaced
    { std::ofstream(kept) << "[sound]\nmute = false\n"; }
    ::chmod(kept.c_str(), 0400);
    struct Case {
        const char* what;
        fs::path file;
    };
    // Five entries exist before the loop and each refusal must leave five. The blocker case has a
    // regular file as its parent, so no folder can be made there.
    for (const Case& c : {Case{"not valid settings", broken}, Case{"a folder in the way", blocker / "sufia.toml"},
                          Case{"a FIFO (never opened, so no hang)", fifo}, Case{"a folder", dir / "folder.toml"},
                          Case{"no path at all", fs::path{}}, Case{"a read-only file", kept}}) {
        SCOPED_TRACE(c.what);
        const std::size_t before = entries();
        EXPECT_NE(save_mute_setting(c.file, true), "");
        EXPECT_EQ(entries(), before) << "something was left in the folder";
    }
    EXPECT_EQ(slurp(broken), "[links\n");
    // A rename needs write permission on the folder, not on the file, so mode 0400 alone would not
    // stop a replacement; content and mode are both compared.
    EXPECT_EQ(slurp(kept), "[sound]\nmute = false\n");
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms(0400));
    EXPECT_NE(save_mute_setting(kept, true).find("read-only"), std::string::npos);
}

}  // namespace
}  // namespace sufia
