// A level button of the world map: the level's definition and the press that selects it.
#pragma once

#include <cstdint>

#include "engine/scene.h"
#include "state/game_data.h"

/// Holds one level as the screen set it and, when its button is pressed,
/// copies it into the shared game state and shows the shop panel.
class LevelControll : public platform::Component {
public:
    /// Level number; the first level is 1.
    std::int32_t Level = 0;
    GameData::MISSIONTYPE MissionType = GameData::COLLECTION;
    /// Score to reach in a score mission, in points.
    std::int32_t TargetScore = 0;
    /// One or two targets of a collection mission. Owned by this button (the
    /// shared list); a press hands this very list to GameData::KeoCollection.
    GameData::CollectionList Collection;
    /// The pre-match shop panel (same screen, not owned).
    platform::SceneObject* panelShop = nullptr;
    /// The match clock's starting value for this level, in seconds.
    std::int32_t TimePlay = 0;

    /// Names the object "Level<n>" and binds the button's press to OnClick.
    void OnCreate() override;

    /// Selects this level and shows the shop panel.
    void OnClick();
};
