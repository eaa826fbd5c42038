// The pause panel. Pausing never touches the time scale: the board simply
// skips its work while the flag is set.
#include "match/pause.h"

#include "board/game_controll.h"
#include "engine/services.h"
#include "sound/sound_controller.h"

void Pause::Start() {
    image = object().GetComponent<platform::ImageElement>();
    if (image) image->fillAmount = 0;
    if (resume) resume->AddPressHandler([this] { Resume(); });
    if (menu) menu->AddPressHandler([this] { Menu(); });
}

void Pause::Update() {
    if (image) image->fillAmount = GameControll::isPause ? 1.0f : 0.0f;
    if (services().input.backPressed && GameControll::isPause) Resume();
}

void Pause::Resume() {
    if (SoundController::Intance) SoundController::Intance->Play(CLIP::EAT);
    GameControll::isPause = false;
    object().SetActive(false);
    services().time.SetTimeScale(1);
}

void Pause::Menu() {
    if (SoundController::Intance) SoundController::Intance->Play(CLIP::EAT);
    services().screens.Load("Map");
}
