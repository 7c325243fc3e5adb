#pragma once
// SufiaData: the 5 by 5 sphere board. Owns every cell's colour, the colour pool, the working
// arrays of match detection and clearing, the chain score, the board's mode flags and
// requests, and the scene objects the board shows.
//
// Cells are numbered 1..25 row by row from the top left; element 0 of every per-cell array
// exists and is never a cell (element 0 of sufiaColor stays 0: the line scan reads it as "off
// the board"). Colour numbers: 0 empty, 1..5 normal, 6 zombie, 7 gold.
//
// The board's cycle: idle -> check (sufiaCheck) -> clear sequence (DelStart) -> pool step and
// refill (DelSts / hojyuHantei) -> check again ... until a check finds no line (the settle).
// ScriptOnline is set for the whole chain and refuses every player move.
//
// One clear sequence at a time: checks asked for from outside the chain (a move's end, the
// gold wait) do nothing while a chain runs (checkAfterMove), and while a sequence is being
// cleared (`clearing`) no check and no refill starts at all; the chain's own hand-over then
// refills and checks the whole board, so nothing that happened meanwhile is missed.
//
// Operations by theme, each in its own file:
//   SufiaData.cpp          set-up, shokiColor, sufiaNomalSet, ItemDsply, neighbour helpers
//   SufiaData_check.cpp    sufiaCheck, HITPOS_Y, hitcheck
//   SufiaData_clear.cpp    DelStart, scoreUp1, jampRady, itemBorm, ReturnBoon
//   SufiaData_refill.cpp   hojyuHantei, hojyu, DelSts, soatSeiri, soatReset, ColorPlus,
//                          SufiaShoriEnd, GOLDColor, Goldtime
//   SufiaData_swap.cpp     SfiaChoisBot, SetIn, warpOutEnd, warpInEnd
//   SufiaData_refusal.cpp  why_refused: the guards of every player move
//   SufiaData_slide.cpp    Idobot1Dowm/Up/Exit, Lido, Rido, kaitenSufia, BotLocks, idoafter
//   SufiaData_cells.cpp    ReturnUP/Dw/L/R, ReturnSufia, ActivOffSufia
//   SufiaData_modes.cpp    FeverStart, PankFv, forcedFever, forcedSideSet, ZonbiDelBot, ZonbiDelete
//   SufiaData_time.cpp     CountDouns, timeCountD, timeUPGoal, exit window, MenuJump, loads

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board/BoardRules.h"
#include "platform/Game.h"

namespace sufia {

class CoinMain;

// The player's moves, as the board's guards see them.
enum class BoardMove { Swap, Slide, Rotate, ZombieItem, PocketItem, FeverItem };

// Why the board turns a move down, the first that holds in the board's own order of checks.
// The board itself says nothing: a refused move is ignored silently; the stage's content may
// tell the player.
enum class Refusal {
    None,               // the move is taken
    NotOnBoard,         // a cell or row number outside the board
    TimeUp,             // EndFlag: the time stage is over
    Countdown,          // busy before the time stage's clock has ticked (countdown, opening chain)
    Busy,               // ScriptOnline: a chain runs
    SwapUnderWay,       // both cells of a swap are chosen
    NoField,            // no coin bank to pay a swap from
    NotEnoughCoins,     // fewer coins than a swap costs
    SameCell,           // the swap's first cell tapped again
    NoPress,            // a slide's release without a recorded press
    Locked,             // within the lock after a slide or rotation
    TimeStage,          // the fever item in the time stage
    FeverOn,            // the fever item during fever
    ZombieMode,         // the fever item in zombie mode
    ZombiesComing,      // the fever item with a zombie request pending
    NotThreeColours,    // the fever item with a pool other than three colours
    NoItems,            // no stored item of that kind
    NoPockets,          // no side pockets to open
    PocketsLongEnough,  // the pocket item with the pockets open long enough
    NoZombiePieces,     // the zombie item with no zombie piece on the field
    RemovalPlaying,     // the zombie item while a removal plays
};

class SufiaData : public Behaviour<SufiaData> {
public:
    using i32 = std::int32_t;

    // --- cells and their scene objects (scene; elements 0..25, element 0 unused) ----------
    std::vector<Object> sufias;                            // sphere image of each cell (UiImage + sufiaColor)
    std::vector<Object> sufiaPoint;                        // marker of each cell (fireworks, flights start here)
    std::vector<Object> sufiaBoom;                         // burst animation of each cell (BoomScript)
    std::vector<Object> sufiaUp, sufiaDw, sufiaL, sufiaR;  // arrivals from above/below/left/right
    std::vector<Object> sufiaWarpOut, sufiaWarpint;        // the swap's warp animations
    std::vector<Object> smoalSboad;                        // small per-cell boards, hidden at set-up
    std::vector<Texture> sufiaImg;                         // texture per colour number 0..7

    // --- board state ------------------------------------------------------------------------
    std::array<i32, board_rules::kCellSlots> sufiaColor{};  // colour of each cell 1..25; [0] stays 0
    std::array<i32, 10> colorSoat{};                        // colour pool, elements 1..colorCount
    i32 colorCount = 0;                                     // 5 at set-up; 2..5 in play
    std::array<i32, board_rules::kCellSlots> Delpara{};     // clear list, elements 1..DelCount, ascending
    i32 DelCount = 0;
    i32 CountNow = 0;  // 1-based position in the clear list

    // --- chain and score --------------------------------------------------------------------
    bool ScriptOnline = false;  // the board is busy (chain or countdown): moves are refused
    i32 rensaScore = 0;         // points of the current clear sequence, at most 9999
    bool batColor = false;      // a zombie sphere was cleared since the last settle
    bool GoodColor = false;     // a gold sphere was cleared since the stage started
    // = false; a clear sequence runs: set when a check launches DelStart, cleared when the
    // sequence hands over to the pool step and refill. Checks and refills asked for
    // meanwhile do nothing (the hand-over refills and checks the board itself), so there is
    // only ever one clear sequence at a time.
    bool clearing = false;

    // --- modes ------------------------------------------------------------------------------
    bool ZONMI_MODE = false;  // zombie mode
    bool ColorP = false;      // pending zombie request (set by the field)
    bool GOLDpoint = false;   // pending gold request (set by the field)
    i32 Azukari = 0;          // colour that gold replaced at pool element 1; 0 = no gold
    i32 FeverCount = 0;       // chained clear steps counted during fever

    // --- flights, prizes, item counts (scene) ----------------------------------------------
    std::vector<Object> sufiaMov;         // flight icons, slots 1..4 (MovSufia)
    std::array<bool, 5> sufiaMoves{};     // busy flag of each flight slot 1..4
    std::vector<Object> hanabi;           // fireworks, slots 1..4
    std::vector<Object> items;            // prize templates; 2, 3, 4, 7, 8, 10 used
    Object itemPoint;                     // where prize pieces are spawned in the field
    Object itemDsp1, itemDsp2, itemDsp3;  // digit displays of the item counts
    Object MainObj;                       // the medal field (CoinMain)

    // --- displays of modes and events (scene) ----------------------------------------------
    Object tukae, Gokou, FeverMark, FeverPanel, TreeColors, ChancePanel, ChanceTimes;
    Object ZonbiMG, ZonbisMark, Zonbis, ZonbiDels;
    Object DelEfect;   // template of the effect where a zombie piece is removed
    Object SideObjct;  // carries SideSet

    // --- player moves -----------------------------------------------------------------------
    i32 choisNum1 = 0, choisNum2 = 0;  // chosen cells of the swap, 0 = none
    bool warpLock = false;             // the swap's warp-in end has been handled
    float botX = 0;                    // pointer x when a row strip was pressed
    bool botLock = false;              // slides and rotation locked

    // --- time stage and leaving ---------------------------------------------------------------
    bool timeStage = false;  // (scene) this is the time stage
    i32 timeSts = 0;         // seconds left
    Object TimerDsp, TimerDspSub, CounterImg;
    std::vector<Texture> CounterTx;  // countdown pictures, elements 1..3 used
    bool EndFlag = false;            // time is up
    i32 TimesScore = 0;              // the bank at time-up
    Object TimeUpboad, TimeUpset, timeUpscore, ExitBotwindow1, LoadingUi;

    // --- sound clips (scene), played through the board's own audio source -------------------
    SoundClip SE0, GoodSE1, BatSE1, GoodSE2, BatSE2, SE1, CLEARSE, SE2, SE3;

    // --- set-up and painting ------------------------------------------------------------------
    void start() override;
    void shokiColor();
    void sufiaNomalSet(i32 a, i32 Setcolor);
    void ItemDsply();
    void ActivOffSufia(i32 a);

    // --- neighbour helpers (cell -> cell, 0 = none) ---------------------------------------------
    static i32 kakuninDW(i32 i);
    static i32 kakuninUP(i32 i);
    static i32 kakuniSIDE(i32 i);
    static i32 sideR(i32 i);
    static i32 sideL(i32 i);

    // --- match detection ----------------------------------------------------------------------
    void sufiaCheck();
    void HITPOS_Y(i32 a, i32 g);
    i32 hitcheck();
    // The check asked for by a move's end or by the gold wait: while a chain runs it does
    // nothing, since the chain checks the whole board again before it settles.
    void checkAfterMove();

    // --- clearing and the leap ------------------------------------------------------------------
    Routine DelStart();
    void scoreUp1(i32 a, i32 colors);
    void jampRady(i32 SufiaNun, i32 SufiaColor);
    void itemBorm();
    void ReturnBoon(i32 ID);

    // --- refill and colour pool ------------------------------------------------------------------
    void hojyuHantei();
    void hojyu();
    void DelSts();
    void soatSeiri();
    void soatReset();
    void ColorPlus();
    void SufiaShoriEnd();
    void GOLDColor();
    Routine Goldtime();

    // --- flight ---------------------------------------------------------------------------------
    void ReturnSufia(i32 a);

    // --- the guards of the player's moves ------------------------------------------------------
    // Why `move` would be refused now; Refusal::None when it would be taken. `at` is the tapped
    // cell of a swap, the row of a slide, else unused. The moves themselves ask it, so what
    // they do and what it says cannot part. Reading only (a stored item count read for the
    // first time is created as 0, as every read of it does).
    Refusal why_refused(BoardMove move, i32 at = 0) const;

    // --- swap by warp ------------------------------------------------------------------------
    void SfiaChoisBot(i32 a);
    void SetIn(i32 a);
    void warpOutEnd();
    void warpInEnd();
    // The cell is the swap's first choice and the second has not been made.
    bool waitsForSecondChoice(i32 cell) const { return cell != 0 && choisNum1 == cell && choisNum2 == 0; }

    // --- row slides and rotation -----------------------------------------------------------------
    void Idobot1Dowm(i32 ID);
    void Idobot1Up(i32 ID);
    void Idobot1Exit(i32 ID);
    void Lido(i32 retu);
    void Rido(i32 retu);
    void kaitenSufia();
    Routine BotLocks();
    Routine idoafter();

    // --- cell animation ends ----------------------------------------------------------------------
    void ReturnUP(i32 Ids);
    void ReturnDw(i32 Ids);
    void ReturnL(i32 Ids);
    void ReturnR(i32 Ids);

    // --- fever, zombie and the item buttons --------------------------------------------------
    void FeverStart();
    void PankFv();
    void forcedFever();
    void forcedSideSet();
    void ZonbiDelBot();
    void ZonbiDelete();

    // --- time attack and leaving ------------------------------------------------------------
    Routine CountDouns();
    Routine timeCountD();
    void timeUPGoal();
    void ExitWindowOn();
    void ExitWindowOff();
    void MenuJump();
    void LoadNextScene(std::string Name);
    Routine LoadScene(std::string StageName);

    // The field component on MainObj, or nullptr.
    CoinMain* coinMain() const;

private:
    Refusal swapRefusal(i32 cell) const;
    Refusal releaseRefusal() const;     // a slide's release: its press and the lock
    Refusal rowRefusal(i32 row) const;  // the row's slide itself (Lido, Rido)
    Refusal rotateRefusal() const;
    Refusal busyRefusal() const;  // Countdown or Busy while ScriptOnline, else None
    Refusal feverItemRefusal() const;
    Refusal pocketItemRefusal() const;
    Refusal zombieItemRefusal() const;

    void arrive(i32 cell);                 // the four move ends
    void repaintAll();                     // sufiaNomalSet on all 25 cells
    void playOn(Object anim, i32 colour);  // an arrival or warp showing a colour
    bool poolHolds(i32 colour) const;
    void showDigits(Object display, i32 n) const;

    // Working state of the board's own operations, read and written by nothing else.
    std::array<i32, 10> s{};                             // scratch line of the match scan, elements 1..5
    std::array<i32, board_rules::kCellSlots> Hitpara{};  // 1 when the cell lies in a line
    std::array<i32, 10> IdouPai{};                       // rotation ring, elements 1..8
    i32 rensaUp = 1;                                     // points of the last cleared sphere
    i32 choiColors1 = 0, choiColors2 = 0;                // the swap's chosen cells' colours when chosen
    bool scoreReported = false;                          // = false at set-up; the time-up score was reported
    SceneLoad async;                                     // the stage's asynchronous load on leaving
};

}  // namespace sufia
