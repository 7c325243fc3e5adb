#pragma once
// The folder and file a save lives in, checked before SQLite touches them: the folder is
// the player's own and private, the file is a plain file (a link is never followed). The
// folder may be reached through links (a linked home, a data folder on another disk): it is
// checked, and the save opened, at its real place.

#include <cstdint>
#include <filesystem>
#include <string>

namespace sufia::save_place {

// "" when the folder can hold the save, else a short reason. With create set, a missing
// folder (and any missing parent) is made, readable by the player alone.
std::string check_folder(const std::filesystem::path& dir, bool create);

// The folder's real place, every link on the way resolved; "" when it cannot be resolved.
std::filesystem::path real_folder(const std::filesystem::path& dir);

struct FileCheck {
    bool exists = false;
    std::uintmax_t size = 0;
    std::string refused;  // "" unless the file must not be opened
};
FileCheck check_file(const std::filesystem::path& file);
// "" unless something other than a plain file (or nothing) sits where SQLite keeps the
// save's journal or log: a planted link would take the save's writes elsewhere.
std::string check_journal(const std::filesystem::path& file);

// Makes an empty save file for the player alone; fails when anything is already there.
std::string create_private_file(const std::filesystem::path& file);
// Narrows an existing save of the player's to the player alone.
void make_private(const std::filesystem::path& file);

}  // namespace sufia::save_place
