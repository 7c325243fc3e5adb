#include "app/sim/Player.h"

#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "field/SideSet.h"
#include "frontend/SaveLoad.h"

namespace sufia::sim {

namespace {
// A drag on a row strip: press at one x, release at another (canvas units).
void drag(Engine& engine, SufiaData& board, int row, float from, float to) {
    PointerState& p = engine.pointer();
    p.position = {from, 300};
    p.held = true;
    p.pressed = true;
    board.Idobot1Dowm(row);
    p.position = {to, 300};
    p.held = false;
    p.released = true;
    board.Idobot1Up(row);
}
}  // namespace

void apply_input(Engine& engine, SufiaData& board, const Input& in, MoveCounts& counts) {
    const bool free_before = !board.ScriptOnline && !board.botLock;
    switch (in.kind) {
    case InputKind::Tap: {
        const bool second = board.choisNum1 != 0 && board.choisNum2 == 0;
        board.SfiaChoisBot(in.arg);
        if (second && board.choisNum2 == in.arg) ++counts.swaps;
        break;
    }
    case InputKind::SlideLeft:
    case InputKind::SlideRight:
        drag(engine, board, in.arg, 360, in.kind == InputKind::SlideLeft ? 260.f : 460.f);
        counts.slides += free_before;
        break;
    case InputKind::Rotate:
        board.kaitenSufia();
        counts.rotations += free_before;
        break;
    case InputKind::Item: {
        const std::int32_t before = SaveLoad::itemsLoad(in.arg);
        if (in.arg == 1) board.ZonbiDelBot();
        else if (in.arg == 2) board.forcedSideSet();
        else board.forcedFever();
        counts.items += SaveLoad::itemsLoad(in.arg) < before;
        break;
    }
    }
}

BoardView view_of(Engine& engine, SufiaData& board) {
    BoardView v;
    v.frame = engine.frame();
    for (int i = 0; i < board_rules::kCellSlots; ++i) v.colors[i] = board.sufiaColor[i];
    v.busy = board.ScriptOnline || board.botLock;
    v.swap_open = board.choisNum1 != 0 || board.choisNum2 != 0;
    v.first_choice = board.choisNum1;
    v.second_choice = board.choisNum2;
    if (CoinMain* field = board.coinMain()) v.bank = field->CoinScore;
    v.pool = board.colorCount;
    v.pool_order = board.colorSoat;
    v.time_stage = board.timeStage;
    v.time_up = board.EndFlag;
    v.fever = CoinMain::FEVERS;
    v.reach = CoinMain::REACHS;
    v.zombie_mode = board.ZONMI_MODE;
    v.zombie_request = board.ColorP;
    v.zombie_removal_playing = board.ZonbiDels.active();
    if (SideSet* side = board.SideObjct.get<SideSet>()) v.side_pocket_seconds = side->times;
    // The stored items and the pieces on the field matter only to a move, and a busy board or
    // an open swap takes none: they are looked up only when the board is free.
    if (!v.busy && !v.swap_open) {
        for (int i = 1; i <= 3; ++i) v.items[i] = SaveLoad::itemsLoad(i);
        v.zombies_on_field = !find_all_with_tag("Zonbi").empty();
    }
    return v;
}

}  // namespace sufia::sim
