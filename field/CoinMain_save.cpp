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
// place of the starting pile. A fresh save has none, and the pile stays. A record that breaks
// the field's rule is set aside; the field kept to fall back on (if any) is laid in its place.
void CoinMain::layStoredField() {
    FieldStore* store = stored_field();
    if (!store) return;
    std::optional<StoredField> record = store->load_field();
    std::optional<std::vector<FieldPiece>> pieces;
    for (int tries = 0; record && tries < 2 && !pieces; ++tries) {
        std::string why;
        pieces = decode_field(*record, why, fieldLimits);
        if (pieces) break;
        const bool kept = store->set_field_aside();
        std::fprintf(stderr, "sufia: the saved field cannot be read (%s); it is set aside and %s\n", why.c_str(),
                     kept ? "the last field that played through its trial laid" : "a fresh pile laid");
        record = kept ? store->load_field() : std::nullopt;
    }
    if (!pieces) return;
    laid_ = *record;
    store->mark_laying(true);
    trialStepsLeft_ = kLayTrialSteps;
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

// One step of the laid field's trial (the stage's update runs once a step).
void CoinMain::tryLaidField() {
    if (trialStepsLeft_ < 0) return;
    FieldStore* store = stored_field();
    for (const char* tag : {"COIN", "Takara", "Zonbi"})
        for (Object o : find_all_with_tag(tag)) {
            if (in_cabinet(o.position(), fieldLimits)) continue;
            trialStepsLeft_ = -1;
            if (!store) return;
            const bool kept = store->set_field_aside();
            store->mark_laying(false);
            std::fprintf(stderr, "sufia: the saved field threw a piece out of the cabinet when laid; it is set aside%s\n",
                         kept ? " (the last field that played through its trial stays kept)" : "");
            return;
        }
    if (--trialStepsLeft_ > 0) return;
    trialStepsLeft_ = -1;
    if (store) store->field_held(laid_);
}

CoinMain::i32 CoinMain::owedToKeep() const { return addBounded(addBounded(CoinPay, paidSinceField_), fieldOwed_); }

void CoinMain::keepOwed() {
    const i32 owed = owedToKeep();
    if (owed == savedOwed_) return;
    SaveLoad::OwedSave(owed);
    savedOwed_ = owed;
}

void CoinMain::keepBank() {
    if (TimeModes || left_ || (CoinScore == savedBank_ && owedToKeep() == savedOwed_)) return;
    const std::int64_t now = now_micros();
    if (now - savedAt_ < kBankSaveGapUs) return;
    if (CoinScore != savedBank_) SaveLoad::CoinSave(CoinScore);
    savedBank_ = CoinScore;
    keepOwed();
    savedAt_ = now;
}

// The field as it may be kept, then what is owed beside it: a process killed between the two
// writes has the coins dropped since the last field in both (owed twice), never in neither.
void CoinMain::writeField() {
    FieldStore* store = stored_field();
    if (!store) {
        keepOwed();
        return;
    }
    FieldCapture kept = capture_fit_field(fieldLimits);
    store->save_field(encode_field(kept.pieces));
    paidSinceField_ = 0;
    fieldOwed_ = kept.coins_owed;
    keepOwed();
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
    writeField();
}

void CoinMain::saveStage() {
    if (TimeModes || left_) return;
    SaveLoad::CoinSave(CoinScore);
    savedBank_ = CoinScore;
    savedAt_ = fieldSavedAt_ = now_micros();
    SaveLoad::pocketSave(keptPockets());
    writeField();
}

void CoinMain::leaveStage() {
    saveStage();
    left_ = true;
    // Left by the player's own hand: the field laid at entry has not stopped the game (its
    // trial is not over, so it is not kept to fall back on).
    if (trialStepsLeft_ >= 0) {
        trialStepsLeft_ = -1;
        if (FieldStore* store = stored_field()) store->mark_laying(false);
    }
}

}  // namespace sufia
