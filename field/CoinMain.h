#pragma once
// CoinMain: the medal field. Keeps the coin bank (CoinScore) and the pending payout
// (CoinPay), which SCORE_AFTER drops into the pusher a few coins every 0.2 s; switches the
// music; names the game-wide flags REACHS, FEVERS and FEVER_EVENT (reached through the
// class, held in the running engine's GameState, so they outlive scene loads); and runs the
// field events: reach, the fever event with its treasure-box coin spurt and clearing, and the
// slide.
//
// Operations by theme:
//   CoinMain.cpp          stage start, CoinUse, BGMChenge, the payout (update, SCORE_AFTER)
//   CoinMain_save.cpp     the bank and the field in the save (keepBank, saveStage, leaveStage,
//                         the stored field laid at entry)
//   CoinMain_events.cpp   ReachStart, FEVERStart, MoveReturn, TakarabakoOp, suberiEventS,
//                         ClearTime, CoinUp, SuberuAfter

#include <cstdint>
#include <vector>

#include "field/FieldSnapshot.h"
#include "platform/Game.h"

namespace sufia {

class SufiaData;
class SideSet;

class CoinMain : public Behaviour<CoinMain> {
public:
    using i32 = std::int32_t;

    // Links, templates and markers: all = none, set by the scene.
    Object SfiaMain;    // the board (SufiaData)
    Object BronPoint;   // top payout point
    Object Coins;       // coin template (tag "COIN")
    Object CoinDsp;     // digit display of the bank
    Object suberidai;   // the slide of the slide event
    Object BronPoint1;  // second payout point
    Object BronPoint2;  // third payout point

    i32 CoinScore = 0;     // = 0; the coin bank, never below 0; set at start (100 or saved)
    i32 CoinPay = 0;       // = 0; coins owed to the field, not yet dropped; 0 at start
    bool payMode = false;  // = false; a payout chain is under way
    SoundClip SE1;         // = none; set by the scene: the payout tick

    Object CoinCrearCube;                             // = none; set by the scene: clearing volume of the clear event
    Object stageCam, EventCam;                        // = none; set by the scene
    Object EventObj;                                  // = none; set by the scene: fever event animation + FVevents
    Object Takarabako;                                // = none; set by the scene: treasure-box animation + FVevents
    Object TakaraPoint1, TakaraPoint2, TakaraPoint3;  // = none; set by the scene: spurt markers
    i32 CoinUps = 0;                                  // = 0; batches left in the fever coin spurt; 0 at start
    bool CoinTopStop = false;                         // = false; BronPoint out of use (fever event to end of clear)

    // Game-wide, reached through the class and kept in the engine's GameState: they outlive
    // scene loads, and a second game on the thread has its own; the stage start clears all three.
    static constexpr StateFlag<&GameState::reach> REACHS{};             // reach is running
    static constexpr StateFlag<&GameState::fever> FEVERS{};             // fever is running
    static constexpr StateFlag<&GameState::fever_event> FEVER_EVENT{};  // the fever event plays; no refill

    std::vector<Object> BGM;  // = none; set by the scene: music objects, elements 1..4
    Object SUBERIDAI;         // = none; set by the scene: slide shown during the coin spurt
    bool TimeModes = false;   // = false; set by the scene: time stage, the bank starts at 100
    FieldLimits fieldLimits;  // set by the scene: the cabinet a stored field must fit in

    void on_activate() override;
    void start() override;
    void update() override;
    void CoinUse(i32 a);
    void BGMChenge(i32 a);
    Routine SCORE_AFTER();

    void ReachStart();
    void FEVERStart();
    void MoveReturn(i32 a);
    void TakarabakoOp();
    void suberiEventS();
    Routine ClearTime();
    Routine CoinUp();
    Routine SuberuAfter();

    SufiaData* board() const;  // the SufiaData on SfiaMain, or nullptr
    void showBank() const;     // CoinScore on the digit display of CoinDsp
    // Raises (or lowers) the bank by n, kept within 0..kMaxBank so it can never wrap.
    void addCoinScore(i32 n);
    static constexpr i32 kMaxBank = 2'147'483'647;

    // The medal stage's bank is written as it changes, at most once per kBankSaveGapUs and
    // always the latest value; the time stage keeps nothing. Each write is a committed
    // transaction and waits for the disk (tens of ms on some), so not more often than this.
    static constexpr std::int64_t kBankSaveGapUs = 500'000;
    void keepBank();
    // A stored field laid at entry is on trial for its first steps of play (FieldStore's
    // mark_laying): long enough for a pile the physics cannot take to show. Steps, not time:
    // a slow machine plays the same trial, only later. A piece that leaves the cabinet in that
    // time fails it (the record is set aside, the field kept to fall back on stays); a trial
    // played through keeps the record as that field (FieldStore::field_held).
    static constexpr int kLayTrialSteps = 120;
    void tryLaidField();
    bool onTrial() const { return trialStepsLeft_ >= 0; }
    // The field (every coin's pose) is written every kFieldSaveGapUs of play too, so that a
    // process killed at any moment (a phone reclaiming a hidden tab's memory, a reload) comes
    // back to the field of a few seconds before, beside the bank of half a second before.
    static constexpr std::int64_t kFieldSaveGapUs = 3'000'000;
    void keepField();
    std::int64_t fieldSavedAt() const { return fieldSavedAt_; }  // game clock; -1: not yet
    // Writes the bank and the field now (a way out: quit, close, focus lost). Medal stage only.
    void saveStage();
    // What the save keeps as owed beside the field it last wrote: the coins owed now, those the
    // payout has dropped since that field was captured (they are not in it) and those the
    // capture left out (see FieldCapture). Written with the bank, read at the next start.
    i32 owedToKeep() const;
    // The stage is being left for good: saveStage, then nothing more is written, so that a
    // coin banked while the next scene loads is neither kept twice nor lost (it is in the
    // saved field).
    void leaveStage();
    bool left() const { return left_; }

private:
    void layStoredField();
    void writeField();
    void keepOwed();
    static i32 addBounded(i32 a, std::int64_t b);  // a + b within 0..kMaxBank
    // The side pockets' seconds kept with the field, and where they are open again (at the
    // first step, once the pockets' own start has run; -1: nothing to open).
    i32 keptPockets() const;
    SideSet* pockets() const;
    void reopenPockets();
    i32 pocketsToOpen_ = -1;
    i32 savedBank_ = 0;
    i32 savedOwed_ = 0;       // the owed value last written
    i32 paidSinceField_ = 0;  // owed coins dropped since the field was last written
    i32 fieldOwed_ = 0;       // coins the last written field left out, owed back
    std::int64_t savedAt_ = 0;
    std::int64_t fieldSavedAt_ = -1;  // = -1: not yet in this visit (the clock at entry counts)
    bool left_ = false;
    bool fieldLaid_ = false;
    int trialStepsLeft_ = -1;  // of the laid field's trial; -1: none on trial
    StoredField laid_;         // the record laid at entry
};

}  // namespace sufia
