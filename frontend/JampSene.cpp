/*
 * Shows the loading indicator and loads a named scene for each button; start keeps the indicator
 * hidden until a jump is made.
 */
#include "frontend/JampSene.h"

namespace sufia {

void JampSene::start() { LoadingUi.set_active(false); }

void JampSene::MenuJump() { LoadNextScene("TopMenu"); }
void JampSene::TopJump() { LoadNextScene("Top"); }
void JampSene::CreditJump() { LoadNextScene("Credit"); }
void JampSene::VarkoCmJump() { LoadNextScene("VarkoCM"); }

void JampSene::LoadNextScene(std::string Name) {
    LoadingUi.set_active(true);
    load_scene(Name);
}

}  // namespace sufia
