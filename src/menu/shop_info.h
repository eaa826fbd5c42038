// The shop panel's summary of the chosen level: number, mission target, match time, and the gold to spend.
#pragma once

#include "engine/scene.h"
#include "engine/ui.h"

/// Shows, at each frame step while the shop panel is up, the level that the
/// last level-button press put into the shared game state. It only reads
/// that state. References point into the shop panel (not owned).
class ShopInfo : public platform::Component {
public:
    platform::TextElement* txtLevel = nullptr;   ///< "Level <n>"
    platform::SceneObject* scoreRow = nullptr;   ///< shown for a score mission
    platform::TextElement* txtTarget = nullptr;  ///< the target score
    platform::ImageElement* keo1 = nullptr;      ///< first target kind; a child text shows its count
    platform::ImageElement* keo2 = nullptr;      ///< second target kind; a child text shows its count
    platform::TextElement* txtTime = nullptr;    ///< the match time in seconds
    platform::TextElement* txtGold = nullptr;    ///< the player's gold (optional)

    void Update() override;
};
