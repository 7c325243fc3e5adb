#pragma once
// The states a result and a review are stored in, each with its one text. The texts are what
// the database holds and what the API shows, so they never change; a stored text that is none
// of them (a database edited by hand) is an error, never read as some other state.

#include <optional>
#include <string_view>

namespace sufia::server {

enum class ResultStatus { Pending, Verified, Rejected, OtherRules };
// "pending", "verified", "rejected", "other-rules"
std::string_view to_text(ResultStatus s);
std::optional<ResultStatus> result_status(std::string_view text);
// The verdicts a worker writes (every status but Pending), in the order the metrics list them.
inline constexpr ResultStatus kVerdicts[] = {ResultStatus::Verified, ResultStatus::Rejected, ResultStatus::OtherRules};

enum class ReviewState { Open, Ranked, Rejected };
// "open", "ranked", "rejected"
std::string_view to_text(ReviewState s);
std::optional<ReviewState> review_state(std::string_view text);

}  // namespace sufia::server
