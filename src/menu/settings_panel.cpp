// The settings panel: its layout and what its buttons do.
#include "menu/settings_panel.h"

#include "ads/admanager2.h"
#include "engine/scene_builder.h"
#include "menu/main_menu.h"
#include "screen_parts/help_card.h"
#include "sound/sound_controller.h"
#include "state/game_data.h"

using namespace platform;
using namespace platform::build;

namespace {

constexpr Color kInk{0.36f, 0.16f, 0.42f, 1};

// Silent when there is no sound controller, so the panel's buttons work without one.
void Click() {
    if (SoundController::Intance) SoundController::Intance->Play(CLIP::CLICK);
}

}  // namespace

void SettingsPanel::Open() {
    Click();
    object().SetActive(true);
}

// Shared by the close button and the back handler, so both click and hide the same way.
void SettingsPanel::Close() {
    Click();
    object().SetActive(false);
}

// Mute and the privacy address are read afresh at each step, so a change made elsewhere shows here
// without a notification. Each pointer may be null until the builder has set it.
void SettingsPanel::Update() {
    if (soundIcon) soundIcon->picture = GameData::Mute ? soundOff : soundOn;
    if (soundLabel) soundLabel->text = GameData::Mute ? "Sound: off" : "Sound: on";
    if (privacy) privacy->interactable = Admanager2::instance && !Admanager2::instance->PrivacyPolicyURL.empty();
}

SettingsPanel& BuildSettingsPanel(Scene& scene, SceneObject& overlay, MainMenu& menu, HelpCard& help,
                                  const std::string& version) {
    auto& root = Element(scene, overlay, "SettingsPanel", kReferenceFrame.rect());
    // Spans the whole reference frame and blocks the pointer, so presses beside the box do not
    // reach the menu underneath.
    Image(scene, root, "SettingsDim", kReferenceFrame.rect(), "", Color::Black(0.55f)).blocksPointer = true;
    Image(scene, root, "SettingsBox", {30, 128, 420, 560}, "panel");
    auto& title = Text(scene, root, "txtSettings", {30, 146, 420, 64}, "Settings", 38);
    title.outline = 3;
    auto& panel = root.AddComponent<SettingsPanel>();
    ImageButton(scene, root, "SettingsClose", {396, 116, 60, 60}, "btn_close").AddPressHandler([&panel] {
        panel.Close();
    });

    // The sound switch: the main menu's own, with its icon and a word.
    auto& sound = ImageButton(scene, root, "SettingsSound", {70, 236, 340, 76}, "btn_wide");
    // The handler holds a reference, so the menu must outlive this button. The icon and word are
    // not touched here: Update follows the new mute state.
    sound.AddPressHandler([&menu] { menu.soundClick(); });
    panel.soundIcon = &Image(scene, sound.object(), "SettingsSoundIcon", {88, 242, 64, 64}, "sound_on");
    auto& label = Text(scene, sound.object(), "SettingsSoundLabel", {160, 236, 240, 76}, "Sound: on", 26);
    label.outline = 2;
    panel.soundLabel = &label;
    panel.soundOn = {"sound_on"};
    panel.soundOff = {"sound_off"};

    // Rows share the sound switch's left edge and size and sit 92 apart: 236, 328, 420, 512. At 76
    // high that leaves gaps of 16, and the last row ends at 588, above the version text at 610.
    auto wide = [&](const char* name, float y, const char* caption) -> Button& {
        return ImageButton(scene, root, name, {70, y, 340, 76}, "btn_wide", caption, 26);
    };
    wide("HowToPlay", 328, "How to play").AddPressHandler([&help] { help.Open(); });
    wide("RateUs", 420, "Rate us").AddPressHandler([] {
        Click();
        if (Admanager2::instance) Admanager2::instance->Rate_Us();
    });
    auto& privacy = wide("PrivacyPolicy", 512, "Privacy policy");
    privacy.AddPressHandler([] {
        Click();
        if (Admanager2::instance) Admanager2::instance->PrivacyPolicyURL_Btn();
    });
    panel.privacy = &privacy;

    Text(scene, root, "txtVersion", {30, 610, 420, 40}, "Version " + version, 20, kInk);
    root.AddComponent<Cover>().onBack = [&panel] { panel.Close(); };
    // Hidden directly, not through Close(), which would play a click during the build.
    root.SetActive(false);
    return panel;
}
