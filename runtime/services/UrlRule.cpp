/*
 * Two separate checks on addresses, made on the text alone with no lookup: url_allowed gives yes
 * or no for a general web address, while online_url_problem returns a sentence to show for the
 * leaderboard's address, or "" when it finds nothing wrong.
 */
#include "runtime/services/UrlRule.h"

#include <cctype>

namespace sufia {

namespace {

constexpr std::size_t kMaxUrl = 2048;

// Only s is lowered, so the prefix must be given in lower case. The size test comes first to keep
// s[i] in range.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool url_allowed(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrl) return false;
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false;
    }
    std::string_view rest;
    if (starts_with_nocase(url, "https://")) rest = url.substr(8);
    else if (starts_with_nocase(url, "http://")) rest = url.substr(7);
    else return false;
    // A host must follow: something before the first '/', '?' or '#' that is not only port
    // or credentials punctuation.
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    // The last '@' ends the credentials: "u@:80" leaves the name ":80", which is refused for
    // having no host.
    const std::size_t at = host.rfind('@');
    const std::string_view name = at == std::string_view::npos ? host : host.substr(at + 1);
    return !name.empty() && name.front() != ':' && name.front() != '.';
}

std::string online_url_problem(const std::string& url) {
    // Unlike url_allowed, this accepts the scheme in lower case only.
    const bool http = url.rfind("http://", 0) == 0, https = url.rfind("https://", 0) == 0;
    if (!http && !https) return "the online address must start with http:// or https://";
    const std::string rest = url.substr(http ? 7 : 8);
    if (rest.empty() || rest[0] == '/' || rest[0] == ':') return "the online address names no server";
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\' || c == '<' || c == '>')
            return "the online address holds a character an address cannot";
    if (url.size() > 512) return "the online address is too long";
    return "";
}

}  // namespace sufia
