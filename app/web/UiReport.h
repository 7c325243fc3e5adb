#pragma once
// What the page's UI offers a finger, for the browser test: sufia_ui_report() (the page's
// sufiaUi()) lists, in CSS pixels from the page's top left, every place that takes a press
// in the running scene (as hit: grown to the smallest touch target) and every text at rest
// with the size it is drawn at.

#include "app/WindowHost.h"
#include "engine/Engine.h"

namespace sufia::web {

void attach_ui_report(Engine& engine, WindowHost& host);

}  // namespace sufia::web
