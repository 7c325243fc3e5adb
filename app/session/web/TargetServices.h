#pragma once
// The browser's outside services, as the session attaches them.

#include "runtime/services/web/WebServices.h"

namespace sufia {
using TargetServices = WebServices;
}  // namespace sufia
