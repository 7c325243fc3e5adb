#pragma once
// Every scene of the game, registered by name on an engine: "Top", "TopMenu", "MedalGame",
// "TimeGame", "Credit", "VarkoCM" (and "WindowDemo", a showcase of the window). The app, the
// tests and the benchmarks share these builders.

namespace sufia {

class Engine;

void register_scenes(Engine& engine);

}  // namespace sufia
