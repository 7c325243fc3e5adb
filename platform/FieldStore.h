#pragma once
// The medal stage's saved field: one versioned text record kept beside the stored integers
// (the real one is a table of the same SQLite database, runtime/store/FieldSnapshotStore).
// The game writes it when the stage is left and reads it at the next entry.

#include <optional>
#include <string>

namespace sufia {

struct StoredField {
    int version = 0;   // of the text's format; the reader refuses one it does not know
    std::string body;  // the coins and prize pieces, one a line
    friend bool operator==(const StoredField&, const StoredField&) = default;
};

class FieldStore {
public:
    virtual ~FieldStore() = default;
    virtual std::optional<StoredField> load_field() = 0;
    // The stored record as it is, for a look only: nothing is set aside or changed, whatever
    // the record (a record load_field would refuse reads as none, unless only its laying mark
    // stands: that one is still the kept field).
    virtual std::optional<StoredField> peek_field() = 0;
    virtual void save_field(const StoredField& f) = 0;
    // Moves the stored record out of the way (kept, never deleted). The last record that
    // passed its trial (see field_held) takes its place when there is one other than it; true
    // when one did, else the next load finds none.
    virtual bool set_field_aside() = 0;
    // Set while the record laid at entry is on trial: laid and its first steps played. A
    // record whose trial never ended (the game died of it, or was killed meanwhile) is set
    // aside by the next load, with one line, and never laid again; the last record that passed
    // a trial is loaded in its place.
    virtual void mark_laying(bool laying) = 0;
    // The record laid at entry played its trial through without a fault: it is kept beside
    // the stored one as the field to fall back on, and the mark is cleared.
    virtual void field_held(const StoredField& laid) = 0;
};

}  // namespace sufia
