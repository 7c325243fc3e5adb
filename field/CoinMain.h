#pragma once
// CoinMain: the medal field. Keeps the coin bank (CoinScore) and the pending payout
// (CoinPay), which SCORE_AFTER drops into the pusher a few coins every 0.2 s; switches the
// music; owns the game-wide flags REACHS, FEVERS and FEVER_EVENT (class-level, they outlive
// scene loads); and runs the field events: reach, the fever event with its treasure-box coin
// spurt and clearing, and the slide.
//
// Operations by theme:
//   CoinMain.cpp          stage start, CoinUse, BGMChenge, the payout (update, SCORE_AFTER)
//   CoinMain_events.cpp   ReachStart, FEVERStart, MoveReturn, TakarabakoOp, suberiEventS,
//                         ClearTime, CoinUp, SuberuAfter

#include <cstdint>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class SufiaData;

class CoinMain : public Behaviour<CoinMain> {
public:
    using i32 = std::int32_t;

    // Scene objects, templates, markers (scene).
    Object SfiaMain;       // the board (SufiaData)
    Object BronPoint;      // top payout point
    Object Coins;          // coin template (tag "COIN")
    Object CoinDsp;        // digit display of the bank
    Object suberidai;      // the slide of the slide event
    Object BronPoint1;     // second payout point
    Object BronPoint2;     // third payout point

    i32 CoinScore = 0;     // the coin bank, never below 0
    i32 CoinPay = 0;       // coins owed to the field, not yet dropped
    bool payMode = false;  // a payout chain is under way
    SoundClip SE1;         // (scene) payout tick

    Object CoinCrearCube;  // clearing volume of the clear event
    Object stageCam, EventCam;
    Object EventObj;       // fever event animation + FVevents
    Object Takarabako;     // treasure-box animation + FVevents
    Object TakaraPoint1, TakaraPoint2, TakaraPoint3;  // spurt markers
    i32 CoinUps = 0;       // batches left in the fever coin spurt
    bool CoinTopStop = false;  // BronPoint out of use (fever event to end of clear)

    inline static bool REACHS = false;       // reach is running
    inline static bool FEVERS = false;       // fever is running
    inline static bool FEVER_EVENT = false;  // the fever event plays; the board must not refill

    std::vector<Object> BGM;  // (scene) music objects, elements 1..4
    Object SUBERIDAI;         // slide shown during the coin spurt
    bool TimeModes = false;   // (scene) time stage: the bank starts at a fixed 100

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
};

}  // namespace sufia
