#pragma once
// The desktop's outside services: URLs go to the desktop's opener.

#include "runtime/services/AttachedServices.h"
#include "runtime/services/DesktopUrlOpener.h"

namespace sufia {
using DesktopServices = AttachedServices<DesktopUrlOpener>;
}  // namespace sufia
