#include <cstdio>

#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "field/FieldSnapshot.h"
#include "field/SideSet.h"
#include "frontend/SaveLoad.h"

namespace sufia {

void CoinMain::on_activate() {
    if (fieldLaid_) return;
    fieldLaid_ = true;
    if (!TimeModes) layStoredField();
}

// At the stage's entry, before its first step: the field kept from the last play takes the
// place of the starting pile. A fresh save has none, and the pile stays.
void CoinMain::layStoredField() {
    FieldStore* store = stored_field();
    if (!store) return;
    const std::optional<StoredField> record = store->load_field();
    if (!record) return;
    std::string why;
    const auto pieces = decode_field(*record, why, fieldLimits);
    if (!pieces) {
        std::fprintf(stderr, "sufia: the saved field cannot be read (%s); it is set aside and a fresh pile laid\n",
                     why.c_str());
        store->set_field_aside();
        return;
    }
    store->mark_laying(true);
    trialEndsAt_ = now_micros() + kLayTrialUs;
    for (Object c : find_all_with_tag("COIN")) destroy(c);
    const SufiaData* b = board();
    lay_field(*pieces, Coins, b ? b->items : std::vector<Object>{});
    // The pockets open again with what they had left: the field was kept with them open.
    pocketsToOpen_ = SaveLoad::pocketLoad();
}

SideSet* CoinMain::pockets() const {
    const SufiaData* b = board();
    return b ? b->SideObjct.get<SideSet>() : nullptr;
}

CoinMain::i32 CoinMain::keptPockets() const {
    const SideSet* s = pockets();
    return s && s->Opens ? s->times : 0;
}

void CoinMain::reopenPockets() {
    if (pocketsToOpen_ < 0) return;
    const i32 seconds = pocketsToOpen_;
    pocketsToOpen_ = -1;
    if (SideSet* s = pockets(); s && seconds > 0 && !s->Opens) s->OpenStarts(seconds);
}

void CoinMain::endLayTrial() {
    if (trialEndsAt_ < 0 || now_micros() < trialEndsAt_) return;
    trialEndsAt_ = -1;
    if (FieldStore* store = stored_field()) store->mark_laying(false);
}

void CoinMain::keepBank() {
    if (TimeModes || left_ || CoinScore == savedBank_) return;
    const std::int64_t now = now_micros();
    if (now - savedAt_ < kBankSaveGapUs) return;
    SaveLoad::CoinSave(CoinScore);
    savedBank_ = CoinScore;
    savedAt_ = now;
}

void CoinMain::keepField() {
    if (TimeModes || left_) return;
    const std::int64_t now = now_micros();
    if (fieldSavedAt_ < 0 || now < fieldSavedAt_) fieldSavedAt_ = now;  // entry, or a clock begun anew
    if (now - fieldSavedAt_ < kFieldSaveGapUs) return;
    fieldSavedAt_ = now;
    if (CoinScore != savedBank_) {  // the bank goes with the field it belongs to
        SaveLoad::CoinSave(CoinScore);
        savedBank_ = CoinScore;
        savedAt_ = now;
    }
    SaveLoad::pocketSave(keptPockets());
    if (FieldStore* store = stored_field()) store->save_field(encode_field(capture_field()));
}

void CoinMain::saveStage() {
    if (TimeModes || left_) return;
    SaveLoad::CoinSave(CoinScore);
    savedBank_ = CoinScore;
    savedAt_ = fieldSavedAt_ = now_micros();
    SaveLoad::pocketSave(keptPockets());
    if (FieldStore* store = stored_field()) store->save_field(encode_field(capture_field()));
}

void CoinMain::leaveStage() {
    saveStage();
    left_ = true;
    // Left by the player's own hand: the field laid at entry has not stopped the game.
    if (trialEndsAt_ >= 0) {
        trialEndsAt_ = -1;
        if (FieldStore* store = stored_field()) store->mark_laying(false);
    }
}

}  // namespace sufia
