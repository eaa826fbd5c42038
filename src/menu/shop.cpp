// The shop's play operation and its wait before the board screen loads.
#include "menu/shop.h"

#include "engine/services.h"
#include "sound/sound_controller.h"
#include "state/game_data.h"
#include "state/online_board.h"

void Shop::Start() {
    if (playButton) playButton->AddPressHandler([this] { Play(); });
}

void Shop::Play() {
    if (SoundController::Intance) SoundController::Intance->Play(CLIP::CLICK);
    if (panelGray) panelGray->SetActive(true);
    // The wait before the board and its countdown give the ticket time to come.
    if (OnlineBoard::instance) OnlineBoard::instance->AskTicket(GameData::Level);
    StartRoutine(play(this));
}

platform::Routine Shop::play(Shop* self) {
    co_await platform::WaitSeconds(1.4f);
    if (SoundController::Intance) SoundController::Intance->StopAll();
    self->services().screens.LoadAsync("MainGame");
}
