#pragma once
// The desktop's outside services, as the session attaches them.

#include "runtime/services/DesktopServices.h"

namespace sufia {
using TargetServices = DesktopServices;
}  // namespace sufia
