#pragma once
// Which addresses the game hands to a browser, on every target.

#include <string>
#include <string_view>

namespace sufia {

// Whether an address may be opened: "http://" or "https://" (any case) followed by a host,
// printable ASCII only (no spaces or control characters), at most 2048 characters.
bool url_allowed(std::string_view url);

// The online leaderboard's address: "" when it can be used, else why not, in a few words
// (only http and https, a host, no spaces, at most 512 characters).
std::string online_url_problem(const std::string& url);

}  // namespace sufia
