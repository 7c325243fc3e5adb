#include "scenes/Advice.h"

#include <algorithm>

#include "board/BoardRules.h"
#include "board/SufiaData.h"

namespace sufia {

namespace {
using board_rules::kFeverItem, board_rules::kPocketItem, board_rules::kThreeColours, board_rules::kZombie,
    board_rules::kZombieItem;

bool in_pool(const Situation& s, int colour) {
    for (int i = 1; i <= s.colours && i < static_cast<int>(s.pool.size()); ++i)
        if (s.pool[static_cast<std::size_t>(i)] == colour) return true;
    return false;
}
}  // namespace

Situation situation_of(const SufiaData& b) {
    Situation s;
    for (int c = 1; c <= board_rules::kCells; ++c)
        s.cells[static_cast<std::size_t>(c)] = b.sufiaColor[static_cast<std::size_t>(c)];
    for (std::size_t i = 0; i < s.pool.size(); ++i) s.pool[i] = b.colorSoat[i];
    s.colours = b.colorCount;
    s.zombie_mode = b.ZONMI_MODE;
    s.zombie_request = b.ColorP;
    s.time_stage = b.timeStage;
    s.time_up = b.EndFlag;
    s.busy = b.ScriptOnline;
    return s;
}

int spheres_of(const Situation& s, int colour) {
    int n = 0;
    for (int c = 1; c <= board_rules::kCells; ++c) n += s.cells[static_cast<std::size_t>(c)] == colour;
    return n;
}

int rarest_colour(const Situation& s) {
    int best = 0, fewest = board_rules::kCells + 1;
    for (int i = 1; i <= s.colours && i < static_cast<int>(s.pool.size()); ++i) {
        const int colour = s.pool[static_cast<std::size_t>(i)];
        if (colour == kZombie || colour <= 0) continue;
        const int n = spheres_of(s, colour);
        if (n < fewest) {
            fewest = n;
            best = colour;
        }
    }
    return best;
}

const char* colour_name(int colour) {
    static const char* const names[] = {"empty", "red", "blue", "green", "yellow", "purple", "zombie", "gold"};
    return colour >= 0 && colour <= 7 ? names[colour] : "?";
}

int Advisor::pick_target(const Situation& s) {
    if (s.fever) return 0;
    if (s.zombie_mode) return spheres_of(s, kZombie) > 0 ? kZombie : 0;
    const int rare = rarest_colour(s);
    if (!rare) return 0;
    // Kept while it is in play and not plainly behind another colour: a player who has been
    // told "blue" keeps working on blue while the counts wobble.
    if (target_ && target_ != kZombie && in_pool(s, target_) &&
        spheres_of(s, target_) <= spheres_of(s, rare) + kSwitchMargin)
        return target_;
    return rare;
}

std::string Advisor::counted(const Situation& s, int colour, const char* ones) {
    const int n = spheres_of(s, colour);
    if (shown_ >= 0 && n > shown_) return "";  // more than the line last said: the refill brought them
    if (!s.busy) shown_ = n;
    return std::to_string(n) + " " + ones;
}

Advice Advisor::next(const Situation& s) {
    using K = Advice::Kind;
    const int target = pick_target(s);
    if (target != target_) shown_ = -1;
    target_ = target;
    const std::string name = colour_name(target);
    const bool zombie_item = !s.fever && !s.reach && !s.time_up && s.items[kZombieItem] > 0 && s.zombies_on_field &&
                             !s.zombie_removal_playing;

    if (s.fever) {
        if (s.items[kPocketItem] > 0 && s.side_pocket_seconds == 0 && !s.time_up)
            return {K::Item, "FEVER! Tap the pocket item:\nthe side pockets catch coins", 0, kPocketItem};
        return {K::Fever, "FEVER! Every line pays:\nchain all you can", 0, 0};
    }
    if (s.zombie_mode) {
        std::string text;
        if (target != kZombie) text = "No zombies left: the next line\nends zombie mode";
        else if (const std::string n = counted(s, kZombie, "left"); !n.empty())
            text = "Zombies: " + n + ". Clear them all\nto end zombie mode";
        else text = "Clear the zombies: the refill\nbrings more. All gone ends it";
        // Another zombie piece over the edge would bring the zombies back: the item takes them.
        if (zombie_item) text += "\nTap the zombie item: no more";
        return {K::Zombie, text, target, zombie_item ? kZombieItem : 0};
    }
    if (zombie_item)
        return {K::Item, "A zombie piece is on the field:\ntap the zombie item to clear it", 0, kZombieItem};
    if (!target) return {K::Basics, "", 0, 0};
    if (s.reach) {
        const std::string n = counted(s, target, "");
        if (s.colours == kThreeColours) {
            if (n.empty())
                return {K::ChanceColour, "CHANCE! Clear the " + name + " ones:\nall gone starts the FEVER", target, 0};
            return {K::ChanceColour, "CHANCE! Clear the last " + n + name + "\nand the FEVER starts", target, 0};
        }
        if (n.empty())
            return {K::Chance, "CHANCE! Clear the " + name + " ones:\nat two colours the FEVER starts", target, 0};
        return {K::Chance, "CHANCE! Clear the last " + n + name + ":\nat two colours the FEVER starts", target, 0};
    }
    if (s.colours == kThreeColours) {
        if (s.items[kFeverItem] > 0 && !s.time_stage && !s.zombie_request && !s.time_up)
            return {K::Item, "Three colours and a fever item:\ntap the flame for a FEVER now", 0, kFeverItem};
        // What the wait is for, and how it comes.
        return {K::ThreeColours,
                "Three colours! Clear " + name + " often.\nThe reach prize over the front\nbrings a CHANCE: clear it all",
                target, 0};
    }
    if (const std::string n = counted(s, target, name.c_str()); !n.empty())
        return {K::RareColour, "Clear the last " + n + ":\nwith none left, it leaves play", target, 0};
    return {K::RareColour, "Clear the " + name + " ones: the refill\nbrings more, each line helps", target, 0};
}

}  // namespace sufia
