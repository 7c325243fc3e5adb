#pragma once
// Which addresses the game hands to a browser, on every target.

#include <string_view>

namespace sufia {

// Whether an address may be opened: "http://" or "https://" (any case) followed by a host,
// printable ASCII only (no spaces or control characters), at most 2048 characters.
bool url_allowed(std::string_view url);

}  // namespace sufia
