#include "scenes/FeverHaul.h"

#include <cmath>

namespace sufia {

std::optional<long> FeverHaul::baseline() const {
    if (seconds <= 0 || before_seconds < seconds / 4 || before_seconds <= 0) return std::nullopt;
    return std::lround(static_cast<double>(before) * seconds / before_seconds);
}

std::string haul_words(const FeverHaul& h) {
    // Two lines at most: the hint line holds two of a phone's smallest text.
    const std::string seconds = std::to_string(std::lround(h.seconds)) + " s";
    std::string text = "FEVER paid " + std::to_string(h.earned) + " coins";
    if (const auto base = h.baseline()) {
        const long more = h.earned - *base;
        text += "\n" + std::string(more >= 0 ? "+" : "-") + std::to_string(more >= 0 ? more : -more) + " on the " +
                seconds + " before it";
    } else {
        text += " in " + seconds;
    }
    return text;
}

long FeverLedger::earned_at(std::int64_t t_us, std::int64_t& found_us) const {
    // The last sample at or before t, else the first one there is.
    long value = history_.empty() ? 0 : history_.front().second;
    found_us = history_.empty() ? t_us : history_.front().first;
    for (const auto& [at, earned] : history_) {
        if (at > t_us) break;
        value = earned;
        found_us = at;
    }
    return value;
}

FeverHaul FeverLedger::close(std::int64_t now_us, long earned_total, long spurt_total) const {
    FeverHaul h;
    h.start_s = static_cast<double>(start_us_) / 1e6;
    h.seconds = static_cast<double>(now_us - start_us_) / 1e6;
    h.earned = earned_total - start_earned_;
    h.spurt = spurt_total - start_spurt_;
    std::int64_t from = 0;
    const long then = earned_at(start_us_ - (now_us - start_us_), from);
    h.before = start_earned_ - then;
    h.before_seconds = static_cast<double>(start_us_ - from) / 1e6;
    if (h.before_seconds < 0) h.before_seconds = 0, h.before = 0;
    return h;
}

std::optional<FeverHaul> FeverLedger::step(std::int64_t now_us, long earned_total, bool fever, long spurt_total) {
    std::optional<FeverHaul> ended;
    if (fever && !fever_) {
        start_us_ = now_us;
        start_earned_ = earned_total;
        start_spurt_ = spurt_total;
    } else if (!fever && fever_) {
        ended = close(now_us, earned_total, spurt_total);
    }
    fever_ = fever;
    // A sample a second, a fever's seconds too: a second fever soon after the first compares
    // with what the bank really took in before it.
    if (history_.empty() || now_us - history_.back().first >= 1'000'000) history_.emplace_back(now_us, earned_total);
    while (!history_.empty() && now_us - history_.front().first > kHistoryUs) history_.pop_front();
    return ended;
}

std::optional<FeverHaul> FeverLedger::running(std::int64_t now_us, long earned_total, long spurt_total) const {
    if (!fever_) return std::nullopt;
    return close(now_us, earned_total, spurt_total);
}

}  // namespace sufia
