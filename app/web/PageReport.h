#pragma once
// What the page tells its tests, as JSON:
//   sufia_ui_report()     (the page's sufia.ui()) every place that takes a press in the
//                         running scene, in CSS pixels from the page's top left: the rect in
//                         which every press lands on it, as the pointer hit-tests it; and
//                         every text the last frame drew at rest: the font's size, where its
//                         picture lies and the box it was given
//   sufia_field_report()  (sufia.field) the medal field: coins on it now, coins in the kept
//                         field, and how long ago (game seconds) the stage last kept it

#include "app/WindowHost.h"
#include "engine/Engine.h"

namespace sufia::web {

void attach_page_report(Engine& engine, WindowHost& host);

}  // namespace sufia::web
