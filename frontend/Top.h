#pragma once
// Top: the title scene. Each visit sets up the advertising service and signs in to the game
// services (the menu's adverts and leaderboard rely on it), and offers three outside pages.
// The addresses are configuration (service_settings(), platform/Game.h); the title scene
// shows no button for an unset one, and an unset one opens nothing.

#include "platform/Game.h"

namespace sufia {

class Top : public Behaviour<Top> {
public:
    void start() override;

    void PalinorHpJump();   // the maker's home page
    void itunesJump();      // another application's page in the iOS store
    void googlePlayJump();  // the same in the Android store
};

}  // namespace sufia
