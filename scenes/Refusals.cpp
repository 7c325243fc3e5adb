#include "scenes/Refusals.h"

#include <algorithm>

#include "board/BoardRules.h"
#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "field/SideSet.h"
#include "frontend/SaveLoad.h"

namespace sufia {

namespace {

using namespace board_rules;

constexpr const char* kBusy = "Wait for the chain to end!";
constexpr const char* kTooQuick = "One move at a time!";

// The board is busy: the time stage's countdown, or a chain.
const char* busy(const SufiaData& b) {
    return b.timeStage && b.timeSts >= kTimeStageSeconds ? "Wait for GO!" : kBusy;
}

std::string swap(const SufiaData& b, int cell) {
    if (cell < 1 || cell > 25 || b.EndFlag) return "";
    if (b.ScriptOnline) return busy(b);
    if (b.choisNum2 != 0) return "One swap at a time!";
    const CoinMain* field = b.coinMain();
    if (!field) return "";
    if (field->CoinScore < kSwapCost) return "Not enough coins: a swap costs " + std::to_string(kSwapCost);
    if (b.choisNum1 == cell) return "Tap another sphere to swap with";
    return "";
}

std::string slide(const SufiaData& b) {
    if (b.botX <= 0) return "";
    if (b.botLock) return kTooQuick;
    if (b.ScriptOnline) return busy(b);
    return "";
}

std::string rotate(const SufiaData& b) {
    if (b.ScriptOnline) return busy(b);
    if (b.botLock) return kTooQuick;
    return "";
}

std::string fever_item(const SufiaData& b) {
    if (b.timeStage) return "No fever item in the time stage";
    if (CoinMain::FEVERS) return "Fever is on already!";
    if (b.ZONMI_MODE) return "Not in zombie mode";
    if (b.ColorP) return "Not with zombies on the way";
    if (b.ScriptOnline) return kBusy;
    if (b.colorCount != kThreeColours) return "Fever item: use it at " + std::to_string(kThreeColours) + " COLOURS";
    if (b.EndFlag) return "";
    if (SaveLoad::itemsLoad(kFeverItem) < 1) return "No fever items left";
    return "";
}

std::string pocket_item(const SufiaData& b) {
    if (b.EndFlag) return "";
    if (SaveLoad::itemsLoad(kPocketItem) < 1) return "No pocket items left";
    const auto* pockets = b.SideObjct.get<SideSet>();
    if (!pockets) return "";
    if (pockets->times >= kPocketItemRefusedFrom) return "Pockets are open long enough";
    return "";
}

std::string zombie_item(const SufiaData& b) {
    if (b.EndFlag) return "";
    if (SaveLoad::itemsLoad(kZombieItem) < 1) return "No zombie items left";
    if (find_all_with_tag("Zonbi").empty()) return "No zombie pieces on the field";
    return "";  // a removal already playing: the sweep says enough
}

}  // namespace

std::string why_refused(const SufiaData& b, BoardMove move, int cell) {
    switch (move) {
    case BoardMove::Swap: return swap(b, cell);
    case BoardMove::Slide: return slide(b);
    case BoardMove::Rotate: return rotate(b);
    case BoardMove::FeverItem: return fever_item(b);
    case BoardMove::PocketItem: return pocket_item(b);
    case BoardMove::ZombieItem: return zombie_item(b);
    }
    return "";
}

void RefusalNote::tell(const std::string& why, Vec2 near) {
    if (auto* t = text.get<UiText>()) t->text = why;
    const float x = std::clamp(near.x, half.x + 4, 720 - half.x - 4);
    const float y = std::clamp(near.y, half.y + 4, 1280 - half.y - 4);
    const Object self = object();
    self.set_position({x, y, 0});
    self.set_active(true);
    left_ = showFor;
    play_once(SE);
}

void RefusalNote::update() {
    if (left_ <= 0) return;
    left_ -= frame_time();
    if (left_ <= 0) {
        object().set_active(false);
        return;
    }
    // Full for the first two thirds, then fading out.
    const float a = static_cast<float>(std::min(1.0, left_ / (showFor / 3)));
    if (auto* img = object().get<UiImage>()) img->tint.a = 0.92f * a;
    if (auto* t = text.get<UiText>()) t->color.a = a;
}

void press_on_board(Object board, Object note, BoardMove move, int cell, Vec2 near, const std::function<void()>& op) {
    const SufiaData* b = board.get<SufiaData>();
    if (!b) return;
    const std::string why = why_refused(*b, move, cell);
    op();
    if (why.empty()) return;
    if (auto* n = note.get<RefusalNote>()) n->tell(why, near);
}

}  // namespace sufia
