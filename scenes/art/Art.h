#pragma once
// The game's procedural art: every texture is made from its name at start-up, so the
// repository holds no image files and every run looks the same.
//
// Names:
//   sphere_0            an empty cell socket
//   sphere_1..sphere_7  board spheres: red, blue, green, yellow, purple, zombie, gold; each
//                       carries its own symbol (ring, triangle, square, diamond, plus, cross,
//                       star) so that colours never have to be told apart by hue alone
//   digit_0..digit_9    white digits with a dark outline (tint them)
//   panel, panel_light  rounded panels; button, button_red, button_green, button_blue,
//                       button_yellow, button_grey  glossy buttons
//   coin, star, flower, burst, glow, ring, arrow_left, arrow_right, rotate, white
// Any other name gets a neutral placeholder tile that prints the name, so a missing piece of
// art shows where it is and what it is called.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"

namespace sufia::art {

PixelImage make_texture(std::string_view name);
bool is_known(std::string_view name);
// The pictures that the stage scenes draw and the title and menu do not (spheres, digits,
// the stage's own and the shared ones it uses), so that a host can make them ahead of a
// stage's first frame.
std::vector<std::string> stage_names();
// The menu's own pictures (the title does not draw them; the ones it shares with the stages
// are on the stage list).
std::vector<std::string> menu_names();

}  // namespace sufia::art
