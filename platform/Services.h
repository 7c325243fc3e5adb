#pragma once
// Outside services the game reaches: the URL opener. (Adverts and game services join here.)

#include <string_view>

namespace sufia {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Hands an address to the system's browser; returns false when refused or failed.
    virtual bool open(std::string_view url) = 0;
};

}  // namespace sufia
