#pragma once
// The browser's outside services: URLs open in a new tab.

#include "runtime/services/AttachedServices.h"
#include "runtime/services/web/WebUrlOpener.h"

namespace sufia {
using WebServices = AttachedServices<WebUrlOpener>;
}  // namespace sufia
