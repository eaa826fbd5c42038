// The settings panel of the main menu: sound, privacy policy, rating, help, version.
#pragma once

#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui.h"

class HelpCard;
class MainMenu;

/// Sits on the panel's root (hidden until the main menu's settings button
/// opens it). Its sound switch is the main menu's own (MainMenu::soundClick),
/// its icon follows GameData::Mute; the privacy policy opens the advertising
/// manager's address and can be pressed only when one is set.
class SettingsPanel : public platform::Component {
public:
    platform::ImageElement* soundIcon = nullptr;
    platform::TextElement* soundLabel = nullptr;
    platform::Picture soundOn, soundOff;
    platform::Button* privacy = nullptr;

    void Open();
    void Close();
    void Update() override;
};

/// Builds the panel on `overlay` (hidden), wired to the menu's sound switch
/// and to `help`; `version` is shown at its foot.
SettingsPanel& BuildSettingsPanel(platform::Scene& scene, platform::SceneObject& overlay, MainMenu& menu,
                                  HelpCard& help, const std::string& version);
