// The map screen's controller: view choice, timed routines, frame step, back key, quit.
#include "menu/main_menu.h"

#include <string>

#include "engine/services.h"
#include "sound/sound_controller.h"
#include "state/game_data.h"
#include "state/prefs_controll.h"

namespace {

bool Shown(const platform::SceneObject* o) { return o != nullptr && o->activeInHierarchy(); }

void SetShown(platform::SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace

float MainMenu::ScrollValueForBest(int best) { return static_cast<float>(best) / -50.0f + 1.0f; }

void MainMenu::OnCreate() {
    GameData::TestGame = TestModel;
    PrefsControll::TheFirst();
    if (GameData::FirstStart) {
        // The loading view stays as the screen was built until Load ends.
        GameData::FirstStart = false;
        StartRoutine(Load(this));
    } else if (GameData::NextLevel) {
        GameData::NextLevel = false;
        SetShown(Menu, false);
        SetShown(loading, false);
        SetShown(worldMap, true);
        StartRoutine(setScrollbarValue(this));
    } else {
        GoMenu();
    }
}

void MainMenu::Start() { StartRoutine(start(this)); }

void MainMenu::Update() {
    if (txtMyGold) txtMyGold->text = std::to_string(GameData::Gold);
    Back();
    if (Shown(Menu) && Sound) {
        if (auto* icon = Sound->GetComponent<platform::ImageElement>())
            icon->picture = GameData::Mute ? soundOff : soundOn;
    }
}

void MainMenu::OnQuit() {
    GameData::FirstStart = true;
    for (platform::SceneObject* o : scene().AllObjects())
        if (!o->destroyed() && o->activeInHierarchy()) scene().Destroy(o);
}

void MainMenu::GoMenu() {
    SetShown(loading, false);
    SetShown(worldMap, false);
    SetShown(Menu, true);
}

void MainMenu::GoMap() {
    SetShown(worldMap, true);
    SetShown(Menu, false);
    SetShown(loading, false);
}

void MainMenu::MapBack() {
    if (Shown(panelGray) || !Shown(worldMap)) return;
    if (Shown(Shop)) Shop->SetActive(false);
    GoMenu();
}

void MainMenu::Back() {
    if (!services().input.backPressed) return;
    // Play was pressed: nothing may open over "Get ready!" or quit while the
    // board screen loads.
    if (Shown(panelGray)) return;
    if (Shown(Shop)) Shop->SetActive(false);
    if (!Shown(Menu)) {
        GoMenu();
    } else if (!services().app.canQuit) {
        // Nothing to confirm where the program cannot quit (a browser page).
    } else if (Shown(Quit)) {
        services().screens.Quit();
    } else {
        SetShown(Quit, true);
        if (yes) yes->AddPressHandler([this] { Yes(); });
        if (no) no->AddPressHandler([this] { No(); });
    }
}

void MainMenu::soundClick() {
    services().log.Write(std::string(GameData::Mute ? "True" : "False") + "sound");
    auto* icon = Sound ? Sound->GetComponent<platform::ImageElement>() : nullptr;
    auto* sound = SoundController::Intance;
    if (GameData::Mute) {
        GameData::Mute = false;
        if (sound) sound->StopAll(false);
        if (icon) icon->picture = soundOn;
    } else {
        GameData::Mute = true;
        if (sound) sound->StopAll(true);
        if (icon) icon->picture = soundOff;
    }
}

void MainMenu::FreeGold() { services().log.Write("gold for you"); }

void MainMenu::Yes() { services().screens.Quit(); }

void MainMenu::No() { SetShown(Quit, false); }

platform::Routine MainMenu::Load(MainMenu* self) {
    co_await platform::WaitSeconds(3.0f);
    // A back key may have skipped the loading view already; the player may be
    // on the world map or in the shop by now, which the timer leaves alone.
    if (Shown(self->loading)) self->GoMenu();
}

platform::Routine MainMenu::setScrollbarValue(MainMenu* self) {
    co_await platform::WaitSeconds(0.1f);
    // Passed on as computed; the bar itself keeps its value within 0..1.
    if (self->scrollbar) self->scrollbar->SetValue(ScrollValueForBest(PrefsControll::GetBest()));
    platform::RefreshLayout(self->scene());
}

platform::Routine MainMenu::start(MainMenu* self) {
    co_await platform::WaitSeconds(0.5f);
    SoundController* sound = SoundController::Intance;
    if (sound == nullptr) co_return;
    sound->StopAll();
    const platform::LocalClock& clock = *self->services().clock;
    // The hour is read once for the morning boundary and again for the evening one.
    if (clock.Hour() < 6) {
        sound->Play(CLIP::MAINMENU_NIGHT, true);
    } else if (clock.Hour() > 18) {
        sound->Play(CLIP::MAINMENU_NIGHT, true);
    } else {
        sound->Play(CLIP::MAINMENU_MORNING, true);
    }
}
