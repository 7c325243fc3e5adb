#pragma once
// The game's configuration file: the identifiers of the outside services (advertising
// application and units, the leaderboard) and the three outside pages of the title scene.
// TOML; see config/sufia.example.toml for every setting and its default.
//
// Where it is read from: the path given on the command line, else
// $XDG_CONFIG_HOME/sufia/sufia.toml, else ~/.config/sufia/sufia.toml. A missing file at the
// default place means defaults, silently. A file that cannot be read, is not a regular file
// (a FIFO or a device is never opened for a blocking read), is larger than 1 MiB, is not
// valid TOML, or holds a setting of the wrong kind gives one error line on stderr and the
// game starts with the defaults. An unknown setting gives one warning line and is ignored.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Services.h"

namespace sufia {

struct Config {
    ServiceSettings services;
    bool muted = false;  // [sound] mute: the M key's last state, kept by the game
    // [online] url: the leaderboard server ("http://host:port"); "" = offline (the default,
    // and what an address that is not http(s) becomes, with one warning line).
    std::string online_url;
    std::string source;                 // the file the settings came from; "" for defaults
    std::string error;                  // "" unless the file was rejected (then: defaults)
    std::vector<std::string> warnings;  // settings that were ignored
};

ServiceSettings default_service_settings();

// The default place of the file ("" when neither $XDG_CONFIG_HOME nor $HOME is set).
std::filesystem::path default_config_path();

// Reads the file at path_or_empty ("" = the default place), reporting as described above.
Config load_config(const std::string& path_or_empty);

// The settings in a text (source_name names it in messages); reports nothing itself.
Config parse_config(std::string_view text, std::string_view source_name);

}  // namespace sufia
