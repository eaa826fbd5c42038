// The results panel. One second after the end of the match it judges the
// match on its full score (what the ticker has still to count included), saves
// at once, and from then on runs GameOver about once per frame, so the shown
// score counts up to that total under a verdict that never changes.
#include "match/panel_game_over.h"

#include <algorithm>
#include <string>

#include "board/game_controll.h"
#include "engine/services.h"
#include "match/main_game.h"
#include "match/match_recorder.h"
#include "match/save_level_number.h"
#include "sound/sound_controller.h"
#include "state/game_data.h"
#include "state/online_board.h"
#include "state/prefs_controll.h"

namespace {

void Show(platform::SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

void SetText(platform::SceneObject* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->GetComponentInChildren<platform::TextElement>(true)) t->text = text;
}

void SetPicture(platform::SceneObject* o, const platform::Picture& picture) {
    if (!o) return;
    if (auto* img = o->GetComponent<platform::ImageElement>()) img->picture = picture;
}

/// The count text of a collection display: the first text among its children.
void SetChildText(platform::SceneObject* o, const std::string& text) {
    if (!o) return;
    for (auto* child : o->children())
        if (auto* t = child->GetComponentInChildren<platform::TextElement>(true)) {
            t->text = text;
            return;
        }
}

void Bind(platform::SceneObject* o, std::function<void()> handler) {
    if (!o) return;
    if (auto* b = o->GetComponent<platform::Button>()) b->AddPressHandler(std::move(handler));
}

void PlaySound(CLIP clip) {
    if (SoundController::Intance) SoundController::Intance->Play(clip);
}

}  // namespace

void PanelGameOver::Start() {
    // A mission of one candy kind: its count stands in the middle of the
    // panel, where the pair's middle is, not in the first of two places.
    const bool oneKind = GameData::MissionType == GameData::COLLECTION && GameData::KeoCollection &&
                         GameData::KeoCollection->size() == 1;
    if (oneKind && keo1 && keo2) {
        const float half = (keo2->localPosition.x - keo1->localPosition.x) / 2;
        keo1->localPosition.x += half;
        if (keo1Done) keo1Done->localPosition.x += half;
    }
    Bind(ReplayWenFailed, [this] { ButReplay(); });
    Bind(ReplayWenWin, [this] { ButReplay(); });
    Bind(Next, [this] { ButNext(); });
    Bind(Cancel, [this] { ButCancel(); });
    Show(keo1, false);
    Show(keo2, false);
    Show(ReplayWenFailed, false);
    Show(ReplayWenWin, false);
    Show(Next, false);
    Show(Target, false);
    Show(keo1Done, false);
    Show(keo2Done, false);
    if (BG_GameOver) {
        if (auto* img = BG_GameOver->GetComponent<platform::ImageElement>()) img->fillAmount = 0;
        BG_GameOver->SetActive(false);
    }
    if (auto* own = object().GetComponent<platform::ImageElement>()) own->color = {0, 0, 0, 0};
    Show(contents, false);
}

void PanelGameOver::Update() {
    if (GameControll::isGameOver) StartRoutine(delayGameOver(this));
}

void PanelGameOver::OnDestroy() {
    // The screen is going: only the saving matters, nothing will be seen.
    if (verdict_ != Outcome::None || !GameControll::isGameOver) return;
    verdict_ = Decide();
    if (verdict_ != Outcome::Failed) SaveProgress();
    if (recorder) recorder->Judged(total_);
}

platform::Routine PanelGameOver::delayGameOver(PanelGameOver* self) {
    co_await platform::WaitSeconds(1.0f);
    self->GameOver();
}

void PanelGameOver::GameOver() {
    // The final win panel stands alone: nothing of the usual panel (its
    // ribbon least of all) may show around it.
    bool drawnWhole = true;
    if (BG_GameOver && verdict_ != Outcome::Win) {
        BG_GameOver->SetActive(true);
        if (auto* img = BG_GameOver->GetComponent<platform::ImageElement>()) {
            img->fillAmount = std::min(1.0f, img->fillAmount + services().time.deltaTime());
            drawnWhole = img->fillAmount >= 1.0f;
        }
    }
    if (auto* own = object().GetComponent<platform::ImageElement>()) own->color = {0, 0, 0, 0.75f};
    SetText(Score, "Score\n" + std::to_string(GameData::Score));
    ShowMission();
    JudgeNow();
    // The texts and buttons stand on the background: they show once it is
    // drawn whole under them, never over the bare board while it fills in.
    const bool whole = drawnWhole && verdict_ != Outcome::Win;
    Show(contents, whole);
    Show(ThongBao, whole);
}

void PanelGameOver::ShowMission() {
    if (GameData::MissionType == GameData::SCORE) {
        Show(Target, true);
        SetText(Target, "Target\n" + std::to_string(GameData::TargetScore));
        return;
    }
    Show(keo1, true);
    const auto& targets = GameData::KeoCollection ? *GameData::KeoCollection : std::vector<GameData::Collection>{};
    if (targets.empty()) return;
    SetPicture(keo1, GameData::Keo1);
    SetChildText(keo1, std::to_string(GameData::NumKeo1) + "/" + std::to_string(targets[0].Count));
    Show(keo1Done, GameData::NumKeo1 >= targets[0].Count);
    if (targets.size() >= 2) {
        Show(keo2, true);
        SetPicture(keo2, GameData::Keo2);
        SetChildText(keo2, std::to_string(GameData::NumKeo2) + "/" + std::to_string(targets[1].Count));
        Show(keo2Done, GameData::NumKeo2 >= targets[1].Count);
    }
}

PanelGameOver::Outcome PanelGameOver::Decide() {
    total_ = GameData::Score + GameControll::pendingScore();
    bool met = false;
    if (GameData::MissionType == GameData::SCORE) {
        met = total_ >= GameData::TargetScore;
    } else if (GameData::KeoCollection && !GameData::KeoCollection->empty()) {
        const auto& targets = *GameData::KeoCollection;
        met = GameData::NumKeo1 >= targets[0].Count && (targets.size() < 2 || GameData::NumKeo2 >= targets[1].Count);
    }
    if (!met) return Outcome::Failed;
    // Beating the final level is what marks the whole game as beaten.
    if (GameData::FinalLevel > 0 && GameData::Level == GameData::FinalLevel && finalLevel)
        finalLevel->SaveThisLevelNumber();
    return PrefsControll::GetMyLevel() == 100 ? Outcome::Win : Outcome::Completed;
}

void PanelGameOver::JudgeNow() {
    if (verdict_ != Outcome::None || !GameControll::isGameOver) return;
    verdict_ = Decide();
    if (recorder) recorder->Judged(total_);
    Show(waitBackdrop, false);
    switch (verdict_) {
        case Outcome::Completed:
            Completed();
            break;
        case Outcome::Win:
            Win();
            break;
        case Outcome::Failed:
            Failed();
            break;
        case Outcome::None:
            break;
    }
}

void PanelGameOver::SaveProgress() {
    // The best score, the best level and the completed mark in one flush, so
    // no kill can keep one without the others.
    PrefsControll::SaveWin(GameData::Level, total_);
}

void PanelGameOver::Completed() {
    PlaySound(CLIP::WIN);
    SaveProgress();
    SetText(ThongBao, "Level " + std::to_string(GameData::Level) + "  completed");
    if (ThongBao)
        if (auto* t = ThongBao->GetComponentInChildren<platform::TextElement>(true))
            t->color = platform::Color::White();
    Show(ReplayWenWin, true);
    Show(Next, true);
}

void PanelGameOver::Win() {
    // Every level is beaten: the final win panel, quietly, and the level still
    // counts as completed with its score.
    SaveProgress();
    Show(BG_GameOver, false);
    Show(WinPanel, true);
}

void PanelGameOver::Failed() {
    PlaySound(CLIP::FAIL);
    SetText(ThongBao, "Level " + std::to_string(GameData::Level) + "  failed");
    if (ThongBao)
        if (auto* t = ThongBao->GetComponentInChildren<platform::TextElement>(true))
            t->color = platform::Color::White();
    Show(ReplayWenFailed, true);
    // Two buttons: the way home moves across from the replay button, so the
    // pair stands centred on the panel.
    if (Cancel && ReplayWenFailed) Cancel->localPosition.x = -ReplayWenFailed->localPosition.x;
}

void PanelGameOver::ButReplay() {
    PlaySound(CLIP::EAT);
    MainGame::isrestart = true;
    // A replay is a new match: it asks for a ticket of its own.
    if (OnlineBoard::instance) OnlineBoard::instance->AskTicket(GameData::Level);
    services().screens.Reload();
}

void PanelGameOver::ButNext() {
    PlaySound(CLIP::EAT);
    GameData::NextLevel = true;
    services().screens.LoadAsync("Map");
}

void PanelGameOver::ButCancel() {
    PlaySound(CLIP::EAT);
    JudgeNow();
    services().screens.LoadAsync("Map");
}
