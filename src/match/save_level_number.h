// Press handlers that mark the final level as beaten and return to the map screen.
#pragma once

#include "engine/scene.h"

/// No state of its own. It sits on the results panel's final win panel: the
/// panel marks the game as beaten when the final level is completed, and the
/// win panel's home button goes back to the map.
class SaveLevelNumber : public platform::Component {
public:
    /// Stores "MyLevel" = 100 without flushing the store.
    void SaveThisLevelNumber();
    /// Loads the map screen "Map" (it opens on the main menu).
    void BackToMapBtn();
};
