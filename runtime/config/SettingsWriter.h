#pragma once
// The one setting the game writes into its settings file: [sound] mute, the state the M key
// left. Every other line of the file stays as the player wrote it.
//
// The write is atomic: the new text goes to a temporary file beside the old one, is flushed
// to disk, and is renamed over it, so a crash or a full disk leaves the old file or the new
// one, never a part of either. A file that is not valid settings is left alone, and so are a
// file the player made read-only and anything that is not a regular file (a FIFO, a device,
// a folder).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sufia {

// The settings text with sound.mute set to `muted`; nullopt when the text is not valid
// settings (it is then not to be touched).
std::optional<std::string> with_mute_setting(std::string_view text, bool muted);

// Writes sound.mute into the file (created, with its folder, when missing). "" on success,
// else a short reason for one line of output.
std::string save_mute_setting(const std::filesystem::path& file, bool muted);

}  // namespace sufia
