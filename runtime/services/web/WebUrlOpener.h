#pragma once
// The browser's URL opener: an http or https address opens in a new tab, detached from the
// game's page (no opener, no referrer). Anything else is refused with one console line.

#include <string_view>

#include "platform/Services.h"

namespace sufia {

class WebUrlOpener final : public UrlOpener {
public:
    bool open(std::string_view url) override;
};

}  // namespace sufia
