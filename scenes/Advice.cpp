/*
 * Turns a snapshot of the stage into one hint for the player. situation_of copies the board's
 * part, and Coach::look adds the flags, clock and items before Advisor::next reads it. next
 * settles which colour to work on, then tests the cases from fever down to the plain rarest
 * colour, and the first that fits returns. Target, phase, last count and explanation time carry
 * over between calls, so the order of the frames matters.
 */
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

// Leaves target_ alone, because next still compares the old value with the new one. With the
// margin of 2, a named blue at 6 spheres stays while the rarest colour has 4 (6 <= 4 + 2) and is
// given up when that falls to 3.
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

// The first count after a reset becomes the baseline, so it does not read as a rise. Going from 3
// to 5 on a resting board at second 10 moves the baseline to 5 and keeps rose true until second
// 14, even if the count falls meanwhile.
int Advisor::counted(const Situation& s, int colour, bool& rose) {
    const int n = spheres_of(s, colour);
    if (shown_ < 0) shown_ = n;
    // While a chain or refill runs the baseline stands still: a rise shows at once through n >
    // shown_, but the explaining time starts only at rest.
    if (!s.busy) {
        if (n > shown_) explain_until_ = s.seconds + kExplainSeconds;
        shown_ = n;
    }
    rose = n > shown_ || s.seconds < explain_until_;
    return n;
}

Advice Advisor::next(const Situation& s) {
    using K = Advice::Kind;
    const int target = pick_target(s);
    // Packs three values into one number to compare: a reach with four colours outside zombie mode
    // gives 100 + 40 + 0 = 140.
    const int phase = (s.reach ? 100 : 0) + s.colours * 10 + (s.zombie_mode ? 1 : 0);
    if (target != target_ || phase != phase_) shown_ = -1, explain_until_ = 0;
    target_ = target;
    phase_ = phase;
    // Target 0 gives the word "empty" here, but the branches that print the name come after the
    // return for no target.
    const std::string name = colour_name(target);
    const bool zombie_item = !s.fever && !s.reach && !s.time_up && s.items[kZombieItem] > 0 && s.zombies_on_field &&
                             !s.zombie_removal_playing;

    if (s.fever) {
        if (s.items[kPocketItem] > 0 && s.side_pocket_seconds == 0 && !s.time_up)
            return {K::Item, "FEVER! Tap the pocket item:\nthe side pockets catch coins", 0, kPocketItem};
        return {K::Fever, "FEVER! Every line pays:\nchain all you can", 0, 0};
    }
    bool rose = false;
    const int left = target ? counted(s, target, rose) : 0;
    const std::string n = std::to_string(left) + " ";
    // Three to five spheres can be swapped into one row and go in one clear; two make no line.
    const bool gather = left >= board_rules::kLineMin && left <= board_rules::kSide;
    const bool too_few = left > 0 && left < board_rules::kLineMin;
    // A count that went up says why, in place of the advice's second line: the hint line holds
    // two lines of a phone's smallest text.
    const std::string why = "(the refill brought more)";
    // Passes the target and the gather flag along; the returns that build an Advice by hand leave
    // gather false.
    auto say = [&](K kind, std::string text, int item = 0) {
        return Advice{kind, std::move(text), target, item, gather};
    };
    // The order of the tests matters: the item wins over any count, and one or two zombies get the
    // too-few words before a refill is mentioned.
    if (s.zombie_mode) {
        std::string text;
        if (target != kZombie) text = "No zombies left: the next line\nends zombie mode";
        // Another zombie piece over the edge would bring the zombies back: the item takes them.
        else if (zombie_item) text = "Zombies: " + n + "left: tap the\nzombie item to clear them all";
        else if (too_few) text = "Zombies: " + n + "left. Clear other\nlines till a third one comes";
        else if (rose)
            text = "Zombies: " + n + "left (refill: more).\n" +
                   (gather ? "Swap into one row to end it" : "Clear all to end zombie mode");
        else if (gather) text = "Zombies: " + n + "left. Swap them into\none row to end zombie mode";
        else text = "Zombies: " + n + "left. Clear them all\nto end zombie mode";
        return say(K::Zombie, text, zombie_item ? kZombieItem : 0);
    }
    if (zombie_item)
        return {K::Item, "A zombie piece is on the field:\ntap the zombie item to clear it", 0, kZombieItem};
    // No colour to clear, as when the pool holds only zombies; Coach::update answers the empty
    // text with its idle words.
    if (!target) return {K::Basics, "", 0, 0};
    if (s.reach) {
        const K kind = s.colours == kThreeColours ? K::ChanceColour : K::Chance;
        const std::string fever = s.colours == kThreeColours ? "starts FEVER" : "nears FEVER";
        // Four blue spheres with four colours in play and no recent rise read "CHANCE! Swap the 4
        // blue into", then "one row: all gone nears FEVER".
        if (gather)
            return say(kind,
                       "CHANCE! Swap the " + n + name + " into\none row" + (rose ? " " + why : ": all gone " + fever));
        if (too_few) return say(kind, "CHANCE! " + n + name + " make no line:\nclear others till a third comes");
        return say(kind,
                   "CHANCE! Clear " + name + " lines down\nto 5" + (rose ? " " + why : ", then swap them in a row"));
    }
    if (s.colours == kThreeColours) {
        if (s.items[kFeverItem] > 0 && !s.time_stage && !s.zombie_request && !s.time_up)
            return {K::Item, "Three colours and a fever item:\ntap the flame for a FEVER now", 0, kFeverItem};
        // What the wait is for, and how it comes.
        return {K::ThreeColours, "Three colours! Clear " + name + " often:\nreach prize over edge: CHANCE", target, 0};
    }
    if (gather)
        return say(K::RareColour,
                   "Swap the last " + n + name + " into one\nrow" + (rose ? " " + why : ": cleared, it leaves play"));
    if (too_few)
        return say(K::RareColour, "Only " + n + name + ": they make no line.\nClear others till a third comes");
    // A count over five, more than one row can take, ends up here: seven red read "Clear the last
    // 7 red:".
    return say(K::RareColour, "Clear the last " + n + name + ":\n" + (rose ? why : "with none left, it leaves play"));
}

}  // namespace sufia
