// Level button: naming, and the press that copies the level into the shared game state.
#include "menu/level_controll.h"

#include <string>

#include "engine/ui.h"
#include "menu/level_show.h"
#include "sound/sound_controller.h"

void LevelControll::OnCreate() {
    object().name = "Level" + std::to_string(Level);
    // Without a Button on the object nothing is bound, and the level can then be selected only by
    // calling OnClick directly.
    if (auto* button = object().GetComponent<platform::Button>()) button->AddPressHandler([this] { OnClick(); });
}

void LevelControll::OnClick() {
    if (SoundController::Intance) SoundController::Intance->Play(CLIP::CLICK);
    GameData::TimePlay = TimePlay;
    GameData::Level = Level;
    GameData::MissionType = MissionType;
    GameData::TargetScore = TargetScore;
    GameData::KeoCollection = Collection;
    // Must follow the assignments above: setImageKeoCollection reads the mission type and the list
    // size back from GameData.
    if (auto* card = object().GetComponent<LevelShow>()) card->setImageKeoCollection();
    if (panelShop) panelShop->SetActive(true);
}
