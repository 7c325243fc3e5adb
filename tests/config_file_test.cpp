// The settings file as the loader finds it on disk: anything but a regular file of sane size
// is refused at once with one line, and the game goes on with the defaults.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/config/Config.h"

namespace sufia {
namespace {

TEST(ConfigFile, WhatIsNotARegularFileOfSaneSizeIsRefusedAtOnce) {
    const auto dir = std::filesystem::temp_directory_path() / ("sufia-config-file-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "sufia");
    const auto fifo = dir / "fifo.toml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto big = dir / "big.toml";
    std::ofstream(big) << "[links]\n";
    std::filesystem::resize_file(big, 2u << 20);
    // A FIFO at the default place is refused too, not taken for a missing file.
    ASSERT_EQ(::mkfifo((dir / "sufia" / "sufia.toml").c_str(), 0600), 0);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {fifo.string(), "not a regular file"},  // no writer: a blocking open would wait for ever
        {"", "not a regular file"},
        {"/dev/zero", "not a regular file"},  // endless
        {dir.string(), "not a regular file"},
        {big.string(), "too large"},
        {(dir / "none.toml").string(), "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = std::chrono::steady_clock::now();
        ::testing::internal::CaptureStderr();
        const Config cfg = load_config(c.path);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(cfg.error.find(c.reason), std::string::npos) << cfg.error;
        EXPECT_EQ(cfg.services.leaderboard_id, default_service_settings().leaderboard_id);
    }
    ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir);
}

TEST(ConfigFile, MessagesShowNoControlCharacterOfTheFile) {
    const char* texts[] = {
        "[links]\nhome = in\x15\x1b[2J\n",                // quoted by the TOML reader
        "[links]\n\"\\u001b]0;owned\\u0007\" = \"x\"\n",  // a key name with escapes
        "[\"\\u001b[31m\"]\nk = 1\n",
    };
    for (const char* text : texts) {
        const Config cfg = parse_config(text, "odd.toml");
        std::string all = cfg.error;
        for (const auto& w : cfg.warnings) all += w;
        EXPECT_FALSE(all.empty()) << text;
        for (char c : all) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << all;
    }
}

}  // namespace
}  // namespace sufia
