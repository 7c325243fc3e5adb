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
//
// `saved_field_kept` holds the last record that passed its trial (FieldStore::field_held):
// whenever the stored record is set aside, that one takes its place, so a field that fails
// (or a kill during its trial) costs the play since that field, never the whole field. It is
// never set aside for a trial's mark: laying is deterministic, so a field that played its
// trial through once does so again.
//
// Beside another game on the same save (the other holds the save's lock), the laying mark is
// that game's field on trial, not a game that died: it is left alone and the record read.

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
    bool set_field_aside() override;
    void mark_laying(bool laying) override;
    void field_held(const StoredField& laid) override;
    // Another game plays on this save now: its laying mark is not read as a crash.
    void set_beside_other_game(bool beside) { beside_other_game_ = beside; }
    // The record kept to fall back on (tests).
    std::optional<StoredField> kept_field();

private:
    bool make_tables();
    bool has_oversize_column();
    bool move_aside();
    bool restore_kept();
    bool is_kept();
    std::optional<StoredField> refuse(const std::string& why);
    std::optional<StoredField> read(const char* table);
    Database db_;
    bool in_memory_ = false;  // a write failed: memory_ is the record from now on
    bool beside_other_game_ = false;
    std::optional<StoredField> memory_, memory_kept_;
};

}  // namespace sufia
