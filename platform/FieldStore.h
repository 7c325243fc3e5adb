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
    // Moves the stored record out of the way (kept, never deleted): the next load finds none.
    virtual void set_field_aside() = 0;
    // Set while the stored record is being laid and its first seconds played. A record whose
    // laying never ended (the game died of it) is set aside by the next load, with one line, and
    // never laid again.
    virtual void mark_laying(bool laying) = 0;
};

}  // namespace sufia
