#pragma once
// JampSene: jump buttons of the title, credits and promotion scenes. Every jump shows the
// loading indicator and loads the named scene at the end of the frame.

#include <string>

#include "platform/Game.h"

namespace sufia {

class JampSene : public Behaviour<JampSene> {
public:
    Object LoadingUi;  // = none; loading indicator, set by the scene

    void start() override;

    void MenuJump();     // "TopMenu"
    void TopJump();      // "Top"
    void CreditJump();   // "Credit"
    void VarkoCmJump();  // "VarkoCM"
    void LoadNextScene(std::string Name);
};

}  // namespace sufia
