#include "runtime/services/web/WebUrlOpener.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

#include "runtime/services/UrlRule.h"

namespace sufia {

bool WebUrlOpener::open(std::string_view url) {
    if (!url_allowed(url)) {
        std::fprintf(stderr, "sufia: refused to open an address: only http and https addresses are opened\n");
        return false;
    }
    const std::string address(url);
    // The address reaches the page as a string argument; it is never evaluated as code.
    const int opened = EM_ASM_INT(
        {
            const w = window.open(UTF8ToString($0), "_blank", "noopener,noreferrer");
            return w === null ? 0 : 1;
        },
        address.c_str());
    // With "noopener" a browser returns null even when the tab opened, so only a throw would
    // count as failure; the result is informative.
    (void)opened;
    return true;
}

}  // namespace sufia
