// The pre-match shop's play button: grey cover, then the board screen.
#pragma once

#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"

/// Starts the chosen level. References are set when the screen is built
/// (same screen, not owned). The component must sit on an object that stays
/// shown while the board screen loads, so that hiding the shop panel (back
/// key) cannot end the wait.
class Shop : public platform::Component {
public:
    platform::Button* playButton = nullptr;      ///< the shop's play button
    platform::SceneObject* panelGray = nullptr;  ///< grey cover, hidden until play

    /// Binds the play button's press to Play.
    void Start() override;

    /// Click, grey cover, and the board screen 1.4 seconds later.
    void Play();

private:
    static platform::Routine play(Shop* self);
};
