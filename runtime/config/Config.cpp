#include "runtime/config/Config.h"

#include <toml++/toml.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "runtime/config/ReadOnlyFile.h"
#include "runtime/services/DesktopUrlOpener.h"
#include "runtime/services/UrlRule.h"

namespace sufia {

namespace {

// 1 << 20 is 1,048,576 bytes; load_config passes it to the open call, so the limit is set before
// any text is read.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
constexpr std::size_t kMaxIdentifier = 256;

enum class Kind { Identifier, Url };

// One row ties a table and key to the rule its value must meet and, through a member pointer, to
// the field it fills.
struct Setting {
    const char* table;
    const char* key;
    Kind kind;
    std::string ServiceSettings::*field;
};

// The parser takes its service settings from these rows alone: a new string setting needs a row
// here and a field in ServiceSettings, with no change to the loop. The sound and online tables are
// absent because they have readers of their own.
const Setting kSettings[] = {
    {"adverts", "application_id", Kind::Identifier, &ServiceSettings::ad_application_id},
    {"adverts", "banner_unit_android", Kind::Identifier, &ServiceSettings::banner_unit_android},
    {"adverts", "banner_unit_ios", Kind::Identifier, &ServiceSettings::banner_unit_ios},
    {"adverts", "video_unit_android", Kind::Identifier, &ServiceSettings::video_unit_android},
    {"adverts", "video_unit_ios", Kind::Identifier, &ServiceSettings::video_unit_ios},
    {"leaderboard", "leaderboard_id", Kind::Identifier, &ServiceSettings::leaderboard_id},
    {"links", "home_page", Kind::Url, &ServiceSettings::home_page_url},
    {"links", "ios_store", Kind::Url, &ServiceSettings::ios_store_url},
    {"links", "android_store", Kind::Url, &ServiceSettings::android_store_url},
};

// Accepts 1 to 256 bytes with no ASCII control character. The length counts bytes, not letters,
// and bytes from 0x80 up pass, so UTF-8 text is accepted.
bool identifier_ok(const std::string& s) {
    if (s.empty() || s.size() > kMaxIdentifier) return false;
    for (char c : s) {
        // Where char is signed, a byte such as 0xC3 would be negative and fail the test below as
        // if it were a control character.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

const Setting* find_setting(std::string_view table, std::string_view key) {
    for (const Setting& s : kSettings)
        if (table == s.table && key == s.key) return &s;
    return nullptr;
}

// Lets the parser tell an unknown table, skipped whole with one warning, from an unknown key
// inside a known table.
bool known_table(std::string_view table) {
    for (const Setting& s : kSettings)
        if (table == s.table) return true;
    return false;
}

std::string where(std::string_view source, const toml::source_region& r) {
    std::ostringstream out;
    out << source << ':' << r.begin.line;
    return out.str();
}

// [sound]: the one setting the game writes itself (see SettingsWriter.h).
constexpr std::string_view kSoundTable = "sound";

// Returns the error text, or nullopt when the table is acceptable. muted changes only when a mute
// key is present, so an empty table keeps the caller's value.
std::optional<std::string> read_sound(const toml::node& node, std::string_view source, bool& muted,
                                      std::vector<std::string>& warnings) {
    const toml::table* t = node.as_table();
    if (!t) return where(source, node.source()) + ": \"sound\" must be a table of settings";
    for (const auto& [key, value] : *t) {
        if (key.str() != "mute") {
            warnings.push_back(where(source, key.source()) + ": unknown setting \"sound." + std::string(key.str()) +
                               "\" ignored");
            continue;
        }
        // The exact form does no conversion: mute = 1 or mute = "true" is an error, not a yes.
        const std::optional<bool> on = value.value_exact<bool>();
        if (!on) return where(source, value.source()) + ": sound.mute must be true or false";
        muted = *on;
    }
    return std::nullopt;
}

// [online]: the leaderboard server. An address the game cannot use costs one warning line and
// leaves the game offline; the rest of the file still counts.
constexpr std::string_view kOnlineTable = "online";

// Follows read_sound's contract, but with two levels of failure: a url that is not a string
// rejects the whole file, while a string that cannot be used only adds a warning.
std::optional<std::string> read_online(const toml::node& node, std::string_view source, std::string& url,
                                       std::vector<std::string>& warnings) {
    const toml::table* t = node.as_table();
    if (!t) return where(source, node.source()) + ": \"online\" must be a table of settings";
    for (const auto& [key, value] : *t) {
        if (key.str() != "url") {
            warnings.push_back(where(source, key.source()) + ": unknown setting \"online." + std::string(key.str()) +
                               "\" ignored");
            continue;
        }
        const std::optional<std::string> text = value.value_exact<std::string>();
        if (!text) return where(source, value.source()) + ": online.url must be a string";
        // An empty address is a quiet way to stay offline: url keeps its empty value and no
        // warning is given.
        if (text->empty()) continue;
        if (const std::string why = online_url_problem(*text); !why.empty()) {
            warnings.push_back(where(source, value.source()) + ": online.url: " + why + "; playing offline");
            continue;
        }
        url = *text;
    }
    return std::nullopt;
}

}  // namespace

// Also the base for a partial file: a key the file leaves out keeps the value given here.
ServiceSettings default_service_settings() {
    ServiceSettings s;
    s.ad_application_id = "sufia-house-adverts";
    s.banner_unit_android = "house-banner";
    s.banner_unit_ios = "house-banner";
    s.video_unit_android = "house-rewarded-video";
    s.video_unit_ios = "house-rewarded-video";
    s.leaderboard_id = "sufia.time_stage";
    // No outside page is known until one is configured; the title shows no button for it.
    return s;
}

std::filesystem::path default_config_path() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the path would then depend on the working
    // directory; HOME is tried next.
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "sufia" / "sufia.toml";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".config" / "sufia" / "sufia.toml";
    // With neither variable usable the empty path tells load_config to keep the defaults without
    // touching the disk.
    return {};
}

namespace {

// A message may quote the file; a control character in it is shown as '?', so the file
// cannot send control sequences to the terminal.
void make_printable(std::string& message) {
    // Newlines and tabs are replaced too, so a message stays on one line.
    for (char& c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
}

Config parse_settings(std::string_view text, std::string_view source_name) {
    Config cfg;
    cfg.services = default_service_settings();
    // Accepted values go into this copy. If adverts.banner_unit_android is good but
    // leaderboard.leaderboard_id is a number, the early return leaves both at their defaults.
    ServiceSettings read = cfg.services;
    toml::table root;
    try {
        root = toml::parse(text, source_name);
    } catch (const toml::parse_error& e) {
        cfg.error = where(source_name, e.source()) + ": " + std::string(e.description());
        return cfg;
    }
    bool muted = false;
    std::string online;
    for (const auto& [table_key, table_node] : root) {
        const std::string_view table = table_key.str();
        if (table == kOnlineTable) {
            if (std::optional<std::string> bad = read_online(table_node, source_name, online, cfg.warnings)) {
                // Warnings gathered before the error stay in cfg, so the caller can still show
                // them.
                cfg.error = *bad;
                return cfg;
            }
            continue;
        }
        if (table == kSoundTable) {
            if (std::optional<std::string> bad = read_sound(table_node, source_name, muted, cfg.warnings)) {
                cfg.error = *bad;
                return cfg;
            }
            continue;
        }
        if (!known_table(table)) {
            cfg.warnings.push_back(where(source_name, table_key.source()) + ": unknown setting \"" +
                                   std::string(table) + "\" ignored");
            continue;
        }
        const toml::table* t = table_node.as_table();
        if (!t) {
            cfg.error = where(source_name, table_node.source()) + ": \"" + std::string(table) +
                        "\" must be a table of settings";
            return cfg;
        }
        for (const auto& [key_key, node] : *t) {
            const std::string_view key = key_key.str();
            const std::string name = std::string(table) + "." + std::string(key);
            const Setting* s = find_setting(table, key);
            if (!s) {
                cfg.warnings.push_back(where(source_name, key_key.source()) + ": unknown setting \"" + name +
                                       "\" ignored");
                continue;
            }
            const std::optional<std::string> value = node.value_exact<std::string>();
            if (!value) {
                cfg.error = where(source_name, node.source()) + ": " + name + " must be a string";
                return cfg;
            }
            // Only a link may be empty: links.home_page = "" passes and means no page, while
            // adverts.application_id = "" is an error.
            const bool ok = s->kind == Kind::Url ? (value->empty() || url_allowed(*value)) : identifier_ok(*value);
            if (!ok) {
                cfg.error = where(source_name, node.source()) + ": " + name +
                            (s->kind == Kind::Url ? " must be an http:// or https:// address (or empty)"
                                                  : " must be a non-empty identifier of printable characters");
                return cfg;
            }
            read.*(s->field) = *value;
        }
    }
    // Reached only when no table returned an error; this is where the file's values take effect
    // together.
    cfg.services = std::move(read);
    cfg.muted = muted;
    cfg.online_url = std::move(online);
    cfg.source = std::string(source_name);
    return cfg;
}

}  // namespace

Config parse_config(std::string_view text, std::string_view source_name) {
    Config cfg = parse_settings(text, source_name);
    make_printable(cfg.error);
    for (std::string& w : cfg.warnings) make_printable(w);
    return cfg;
}

Config load_config(const std::string& path_or_empty) {
    const bool explicit_path = !path_or_empty.empty();
    const std::filesystem::path path = explicit_path ? std::filesystem::path(path_or_empty) : default_config_path();
    Config cfg;
    cfg.services = default_service_settings();
    if (path.empty()) return cfg;

    const std::string name = path.string();
    ReadOnlyFile file;
    ReadOnlyFile::Status status = file.open(name, kMaxFileBytes);
    if (status == ReadOnlyFile::Status::Missing && !explicit_path) return cfg;
    std::string text;
    if (status == ReadOnlyFile::Status::Ok) status = file.read_all(text);
    switch (status) {
    case ReadOnlyFile::Status::Ok: cfg = parse_config(text, name); break;
    case ReadOnlyFile::Status::NotRegular: cfg.error = name + ": not a regular file"; break;
    case ReadOnlyFile::Status::TooLarge: cfg.error = name + ": too large for a configuration file"; break;
    case ReadOnlyFile::Status::Missing:
    case ReadOnlyFile::Status::Unreadable: cfg.error = name + ": cannot read the file"; break;
    }
    // A few warnings in full, then how many more: a file of thousands of unknown keys costs a
    // few lines, not thousands.
    constexpr std::size_t kShown = 3;
    for (std::size_t i = 0; i < cfg.warnings.size() && i < kShown; ++i)
        std::fprintf(stderr, "sufia: config %s\n", cfg.warnings[i].c_str());
    if (cfg.warnings.size() > kShown)
        std::fprintf(stderr, "sufia: config %s: %zu more warnings like these not shown\n", name.c_str(),
                     cfg.warnings.size() - kShown);
    if (!cfg.error.empty())
        std::fprintf(stderr, "sufia: config %s; starting with the default settings\n", cfg.error.c_str());
    return cfg;
}

}  // namespace sufia
