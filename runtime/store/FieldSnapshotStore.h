#pragma once
// The medal stage's saved field in the saved-progress database: table `saved_field` holds at
// most one record (its format version and text); a record the game could not read is moved to
// `saved_field_aside` with the time it was set aside, never deleted. Reading creates nothing
// (a read-only save stays untouched); the tables are made at the first write. Without a
// database, or when a write fails, the record is kept in memory for this run.
//
// A save is outside input: a record larger than kMaxFieldBytes is set aside unread (its size
// comes from the row's header, and setting it aside copies it in blocks), and so is one whose
// laying never ended (`saved_field_laying` holds the mark), each with one line.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "platform/FieldStore.h"
#include "runtime/store/Database.h"

namespace sufia {

class FieldSnapshotStore final : public FieldStore {
public:
    // A field of the most pieces the game lays takes about 150 kB.
    static constexpr std::size_t kMaxFieldBytes = 1 << 20;

    // db: the saved-progress database (SqliteStore::database()); empty keeps the field in memory.
    explicit FieldSnapshotStore(Database db) : db_(std::move(db)) {}

    std::optional<StoredField> load_field() override;
    std::optional<StoredField> peek_field() override;
    void save_field(const StoredField& f) override;
    void set_field_aside() override;
    void mark_laying(bool laying) override;

private:
    bool make_tables();
    bool has_oversize_column();
    bool move_aside();
    std::optional<StoredField> refuse(const std::string& why);
    // The record, or why it is refused (why is then set); `mind_laying`: a laying mark refuses it.
    std::optional<StoredField> read(bool mind_laying, std::string& why);
    Database db_;
    bool in_memory_ = false;  // a write failed: memory_ is the record from now on
    std::optional<StoredField> memory_;
};

}  // namespace sufia
