// Opening a save file: any bytes in progress.db give a store that keeps what is set in it
// (on disk, or in memory for this run), a file that was there is never lost, and a
// read-only open leaves the folder exactly as it was; the medal field read from it is never
// over its cap.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/Expect.h"
#include "runtime/store/FieldSnapshotStore.h"
#include "runtime/store/SqliteStore.h"

using namespace sufia;

namespace {

std::filesystem::path folder() {
    static const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                             ("sufia-fuzz-store-" + std::to_string(::getpid()));
    return dir;
}

// The folder holds the one file, with exactly these bytes.
bool folder_holds_only(const std::filesystem::path& dir, const std::filesystem::path& file, const std::uint8_t* data,
                       std::size_t size) {
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return entries == 1 && bytes == std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto dir = folder();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    const auto file = dir / "progress.db";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        // Read only (a headless run's --data-dir): the store gives values and the folder is
        // left exactly as it was.
        SqliteStore store = SqliteStore::open(file, StoreOpenOptions{.read_only = true});
        store.get("Coins", 100);
        store.has("item1");
        const auto field = FieldSnapshotStore(store.database()).load_field();
        fuzz::expect(!field || field->body.size() <= FieldSnapshotStore::kMaxFieldBytes, "a field record within its cap");
    }
    fuzz::expect(folder_holds_only(dir, file, data, size), "a read-only open changes nothing on disk");
    {
        SqliteStore store = SqliteStore::open(file);
        FieldSnapshotStore(store.database()).load_field();  // may set a record aside, never loses it
        store.get("Coins", 100);
        store.set("Coins", 4321);
        // What is set is kept, or the store says it could not be (the player sees a notice).
        const bool kept = store.get("Coins", 0) == 4321 && store.has("Coins");
        fuzz::expect(kept || store.status().kind == StoreStatus::Kind::fallback,
                     "the store keeps what is set, or says it cannot");
        if (!store.moved_aside().empty())
            fuzz::expect(std::filesystem::file_size(store.moved_aside()) == size, "a file moved aside is kept whole");
        // Whatever the store made of it, a save that was there is still there, or kept beside it.
        if (size > 0 && store.moved_aside().empty())
            fuzz::expect(std::filesystem::exists(file), "a save is never lost");
    }
    return 0;
}
