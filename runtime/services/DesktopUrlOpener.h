#pragma once
// The desktop's URL opener: hands http and https addresses to the desktop's opener
// (xdg-open) as a single argument of a spawned process, with no shell in between, so no
// character of the address is ever interpreted. Anything else is refused with one line on
// stderr. The game does not wait for the browser; finished openers are reaped on later calls.

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/Services.h"
#include "runtime/services/UrlRule.h"

namespace sufia {

class DesktopUrlOpener final : public UrlOpener {
public:
    // command: the opener program, looked up on PATH.
    explicit DesktopUrlOpener(std::string command = "xdg-open") : command_(std::move(command)) {}
    ~DesktopUrlOpener() override;
    DesktopUrlOpener(const DesktopUrlOpener&) = delete;
    DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;

    bool open(std::string_view url) override;
    std::size_t running() const { return children_.size(); }

private:
    void reap();
    std::string command_;
    std::vector<pid_t> children_;
};

}  // namespace sufia
