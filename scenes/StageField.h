#pragma once
// The medal field of a stage scene ("MedalGame", "TimeGame"): CoinMain with its markers,
// coin template, music, cameras, event animations and slides; the pusher, floor and walls;
// the collection volumes; the side pockets; the chance panel; the prize-piece templates; the
// touch panel that turns the field camera.
//
// The stage builder makes the board first and calls build_stage_field with the board's
// object. When that object carries SufiaData, its field-side links (MainObj, SideObjct,
// ChancePanel, ChanceTimes, itemPoint, items) are filled in here; the handles are also
// returned for builders and tests.
//
// Field space: the floor's top is y = 0, the field runs x -5..5 and z -6..6 with its front
// edge at z = +6; the pusher moves at the back. One coin is 1 unit across.

#include <vector>

#include "platform/Game.h"

namespace sufia {

struct StageField {
    Object main;                                      // carries CoinMain
    Object coin;                                      // coin template, tag "COIN"
    Object bronPoint, bronPoint1, bronPoint2;         // payout markers
    Object takaraPoint1, takaraPoint2, takaraPoint3;  // spurt markers
    Object stageCam, eventCam;
    Object eventObj, takarabako;  // event animations with their FVevents relays
    Object suberidai, SUBERIDAI;  // the slide event's slide; the spurt's slide
    Object clearCube;             // the clearing volume (CrearCoin)
    std::vector<Object> bgm;      // music objects, elements 1..4
    Object coinDsp;               // digit display of the bank
    Object front;                 // front volume (DelCoin, win)
    std::vector<Object> sides;    // side volumes (DelCoin, not win)
    Object lost;                  // below the field: CoinDel2 and a piece remover
    Object sidePockets;           // SideSet with its two pocket volumes (front-like collectors)
    Object sideDsp;               // the side pockets' counter
    Object chancePanel;           // ChanceTime with its own digit display
    Object itemPoint;             // where the board's prize pieces enter the field
    // Prize templates, element k pays prize id k (0: a second blank). The board drops
    // elements 2, 3, 4, 7, 8, 10; the volumes' follow-ups (DelCoin.items) are the same list,
    // so ids 2, 3, 4 bring the stored-item or reach piece, the side-pocket piece, the slide.
    std::vector<Object> items;
    Object chest;                   // the fever's bonus chest template (TakarabakoBn)
    Object chestPoint;              // where the bonus chest shows
    Object itemGetDsp, itemGetImg;  // the item-won panel and its picture
    Object touch;                   // the touch panel (Contol)
    Object pusher;
};

StageField build_stage_field(Object board, bool time_stage);

}  // namespace sufia
