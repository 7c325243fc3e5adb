#pragma once
// The front-end scenes: the title "Top", the stage-select menu "TopMenu", the credits
// "Credit" and the promotion "VarkoCM". Headless layout on the 720 x 1280 canvas: images,
// labels and buttons bound to the components' operations; textures are named here and drawn
// by the window backend.

namespace sufia {

class Engine;

void build_top();
void build_top_menu();
void build_credit();
void build_varko_cm();

void register_front_scenes(Engine& engine);

}  // namespace sufia
