/*
 * Polls the last standing from the game services and turns it into three independent lines of
 * text, each empty when it has nothing to say.
 */
#include "scenes/ResultStanding.h"

namespace sufia {

std::string best_standing_words(const Standing& s) {
    if (!s.known) return "";
    // Best 80 with score 50 gives "Your best: 80"; a best equal to or below the score gives "Your
    // best!".
    return s.best > s.score ? "Your best: " + std::to_string(s.best) : "Your best!";
}

std::string local_standing_words(const Standing& s) {
    if (!s.known) return "";
    std::string w = "#" + std::to_string(s.rank) + " of " + std::to_string(s.entries) + " on this device";
    switch (s.check) {
    case Standing::Check::Verified: w += " \u2713"; break;
    case Standing::Check::Pending: w += " \u00b7 checking"; break;
    case Standing::Check::Rejected: w += " \u00b7 replay disagrees"; break;
    case Standing::Check::None: break;
    }
    return w;
}

std::string world_standing_words(const Standing& s) {
    // Does not look at `known`; without a positive rank the note stands alone after "World: ".
    if (s.world_rank > 0)
        return "World #" + std::to_string(s.world_rank) + (s.world_note.empty() ? "" : "  \u00b7  " + s.world_note);
    return s.world_note.empty() ? "" : "World: " + s.world_note;
}

void ResultStanding::update() {
    const double now = static_cast<double>(now_micros()) / 1e6;
    if (now < next_) return;
    next_ = now + 0.5;
    const Standing s = game_services().last_standing();
    auto put = [](Object o, const std::string& words) {
        // An object without a UiText is skipped, and unchanged words are not written again.
        if (auto* t = o.get<UiText>(); t && t->text != words) t->text = words;
    };
    put(best, best_standing_words(s));
    put(local, local_standing_words(s));
    put(world, world_standing_words(s));
}

}  // namespace sufia
