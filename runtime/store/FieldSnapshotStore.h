#pragma once
// The medal stage's saved field in the saved-progress database: table `saved_field` holds at
// most one record (its format version and text); a record the game could not read is moved to
// `saved_field_aside` with the time it was set aside, never deleted. Reading creates nothing
// (a read-only save stays untouched); the tables are made at the first write. Without a
// database, or when a write fails, the record is kept in memory for this run.

#include <optional>
#include <utility>

#include "platform/FieldStore.h"
#include "runtime/store/Database.h"

namespace sufia {

class FieldSnapshotStore final : public FieldStore {
public:
    // db: the saved-progress database (SqliteStore::database()); empty keeps the field in memory.
    explicit FieldSnapshotStore(Database db) : db_(std::move(db)) {}

    std::optional<StoredField> load_field() override;
    void save_field(const StoredField& f) override;
    void set_field_aside() override;

private:
    bool make_tables();
    Database db_;
    bool in_memory_ = false;  // a write failed: memory_ is the record from now on
    std::optional<StoredField> memory_;
};

}  // namespace sufia
