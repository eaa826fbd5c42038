// Press handlers that mark the final level as chosen and return to the map screen.
#pragma once

#include "platform/scene.h"

/// No state of its own; the screen binds its handlers to buttons.
class SaveLevelNumber : public platform::Component {
public:
    /// Stores "MyLevel" = 100 without flushing the store.
    void SaveThisLevelNumber();
    /// Loads the map screen "Map" (it opens on the main menu).
    void BackToMapBtn();
};
