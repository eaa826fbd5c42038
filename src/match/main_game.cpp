// The match start sequence.
#include "match/main_game.h"

#include <string>

#include "ads/admanager2.h"
#include "board/game_controll.h"
#include "engine/services.h"
#include "match/match_recorder.h"
#include "screen_parts/help_card.h"
#include "sound/sound_controller.h"
#include "state/game_data.h"
#include "state/prefs_controll.h"

void MainGame::OnCreate() {
    GameData::Score = 0;
    GameData::NumKeo1 = 0;
    GameData::NumKeo2 = 0;
    GameData::AllLoadData();
    GameData::TypePlay = 2;
    GameData::BaseScore = 10;
    doubleScore_ = GameData::X2;
    if (GameData::X2) {
        GameData::BaseScore *= 2;
        GameData::X2 = false;
    }
    GameData::TimePlay += GameData::TimePlus;
    GameData::TimePlus = 0;
    GameData::MaxRow = GameData::TypePlay == 1 ? 12 : 9;
    GameData::StartMatchRandom();
}

void MainGame::Start() {
    GameControll::isGameOver = false;
    GameControll::isPause = false;
    if (keo1) keo1->SetActive(false);
    if (keo2) keo2->SetActive(false);
    if (auto* o = scene().Find("txtStart")) txtStart = o->GetComponent<platform::TextElement>();
    if (!txtStart) services().log.Write("the board screen has no \"txtStart\" text; the countdown is not shown");
    if (target) target->SetActive(false);
    // A mission of one candy kind shows its count in the middle of the
    // grass, where the pair's middle is.
    if (keo1 && keo2 && GameData::MissionType == GameData::COLLECTION && GameData::KeoCollection &&
        GameData::KeoCollection->size() == 1)
        keo1->localPosition.x += (keo2->localPosition.x - keo1->localPosition.x) / 2;
    if (x2Badge) x2Badge->SetActive(doubleScore_);
    if (pauseControl) pauseControl->SetActive(false);  // the board shows it while the match runs
    if (txtStart) txtStart->text.clear();
    // The player's first match opens on the rules; the countdown waits under
    // the card, and the flag is stored once the player has closed it.
    if (firstHelp && !PrefsControll::HelpSeen()) {
        firstHelp->onClose = [] { PrefsControll::SetHelpSeen(); };
        firstHelp->Open(false);
        if (recorder) recorder->RulesCardOpened();
    }
    StartRoutine(start(this, isrestart ? 0.0f : 1.45f));
    if (Admanager2::instance) {
        Admanager2::instance->ShowBanneAd();
        Admanager2::instance->ShowInterstitialAd();
    }
}

platform::Routine MainGame::start(MainGame* self, float time) {
    co_await platform::WaitSeconds(time);
    if (self->panelGray) self->panelGray->SetActive(false);
    self->started = true;
    int hour = self->services().clock->Hour();
    if (SoundController::Intance) {
        SoundController::Intance->Play(
            SoundController::IsNight(hour) ? CLIP::BACKGROUND_NIGHT : CLIP::BACKGROUND_MORNING, true);
    }
}

void MainGame::Update() {
    // The countdown waits under a panel that covers the board (the help card).
    if (!started || !notAdd || platform::Covered(scene())) return;
    if (timer > 0) {
        timer -= services().time.deltaTime();
        if (txtStart) txtStart->text = std::to_string(static_cast<int>(timer));
    }
    if (timer <= 1) {
        if (recorder) recorder->BoardBuilt();
        GameControll::AddTo(object(), {.Target = target,
                                       .Keo1 = keo1,
                                       .Keo2 = keo2,
                                       .txtTimer = Timer,
                                       .txtScore = txtScore,
                                       .PanelGameOver = panelGameOver,
                                       .PanelPause = panelPause,
                                       .PauseControl = pauseControl});
        if (txtStart) txtStart->text.clear();
        notAdd = false;
        enabled = false;
    }
}
