/*
 * Converts the two state enums to and from their texts through one constant table per enum. Both
 * directions search the same table, so they cannot disagree, and a new enumerator needs a row
 * before it converts either way.
 */
#include "server/Status.h"

#include <utility>

namespace sufia::server {

namespace {

template <typename E, std::size_t N>
std::optional<E> find_text(const std::pair<E, std::string_view> (&table)[N], std::string_view text) {
    for (const auto& [value, name] : table)
        if (name == text) return value;
    // There is no fallback state: the match is exact, so "Pending" with a capital gives nullopt.
    return std::nullopt;
}

template <typename E, std::size_t N>
std::string_view text_of(const std::pair<E, std::string_view> (&table)[N], E value) {
    for (const auto& [v, name] : table)
        if (v == value) return name;
    // Reached only by a value that has no row in its table.
    return "";
}

constexpr std::pair<ResultStatus, std::string_view> kResultTexts[] = {
    {ResultStatus::Pending, "pending"},
    {ResultStatus::Verified, "verified"},
    {ResultStatus::Rejected, "rejected"},
    {ResultStatus::OtherRules, "other-rules"},
};

constexpr std::pair<ReviewState, std::string_view> kReviewTexts[] = {
    {ReviewState::Open, "open"},
    {ReviewState::Ranked, "ranked"},
    {ReviewState::Rejected, "rejected"},
};

}  // namespace

std::string_view to_text(ResultStatus s) { return text_of(kResultTexts, s); }
std::optional<ResultStatus> result_status(std::string_view text) { return find_text(kResultTexts, text); }
std::string_view to_text(ReviewState s) { return text_of(kReviewTexts, s); }
std::optional<ReviewState> review_state(std::string_view text) { return find_text(kReviewTexts, text); }

}  // namespace sufia::server
