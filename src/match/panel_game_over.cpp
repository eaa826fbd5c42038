// The results panel. GameOver runs about once per frame from one second after
// the end of the match, so the panel follows the shared values as they settle.
#include "match/panel_game_over.h"

#include <algorithm>
#include <string>

#include "board/game_controll.h"
#include "match/main_game.h"
#include "platform/services.h"
#include "sound/sound_controller.h"
#include "state/game_data.h"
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
    if (BG_GameOver) {
        if (auto* img = BG_GameOver->GetComponent<platform::ImageElement>()) img->fillAmount = 0;
        BG_GameOver->SetActive(false);
    }
    if (auto* own = object().GetComponent<platform::ImageElement>()) own->color = {0, 0, 0, 0};
}

void PanelGameOver::Update() {
    if (GameControll::isGameOver) StartRoutine(delayGameOver(this));
}

platform::Routine PanelGameOver::delayGameOver(PanelGameOver* self) {
    co_await platform::WaitSeconds(1.0f);
    self->GameOver();
}

void PanelGameOver::GameOver() {
    if (BG_GameOver) {
        BG_GameOver->SetActive(true);
        if (auto* img = BG_GameOver->GetComponent<platform::ImageElement>())
            img->fillAmount = std::min(1.0f, img->fillAmount + services().time.deltaTime());
    }
    if (auto* own = object().GetComponent<platform::ImageElement>()) own->color = {0, 0, 0, 0.75f};
    SetText(Score, "Score\n" + std::to_string(GameData::Score));

    bool met = false;
    if (GameData::MissionType == GameData::SCORE) {
        Show(Target, true);
        SetText(Target, "Target\n" + std::to_string(GameData::TargetScore));
        met = GameData::Score >= GameData::TargetScore;
    } else {
        Show(keo1, true);
        const auto& targets = GameData::KeoCollection ? *GameData::KeoCollection : std::vector<GameData::Collection>{};
        if (targets.size() == 1) {
            SetPicture(keo1, GameData::Keo1);
            SetChildText(keo1, std::to_string(GameData::NumKeo1) + "/" + std::to_string(targets[0].Count));
            met = GameData::NumKeo1 >= targets[0].Count;
        } else if (targets.size() >= 2) {
            Show(keo2, true);
            SetPicture(keo1, GameData::Keo1);
            SetPicture(keo2, GameData::Keo2);
            SetChildText(keo1, std::to_string(GameData::NumKeo1) + "/" + std::to_string(targets[0].Count));
            SetChildText(keo2, std::to_string(GameData::NumKeo2) + "/" + std::to_string(targets[1].Count));
            met = GameData::NumKeo1 >= targets[0].Count && GameData::NumKeo2 >= targets[1].Count;
        }
    }

    // The score ticker may still be counting the last removal into the
    // score; judging now could show "failed" for a match that is about to
    // reach its target, so the verdict waits until every point has arrived.
    if (GameControll::pendingScore() > 0) {
        shown_ = Outcome::Counting;
        return;
    }
    if (!met) {
        Failed();
    } else if (PrefsControll::GetMyLevel() == 100) {
        Show(WinPanel, true);
        shown_ = Outcome::Win;
    } else {
        Completed();
    }
}

void PanelGameOver::Completed() {
    // The outcome sound plays once each time the shown outcome changes, not
    // at every run of GameOver.
    if (shown_ != Outcome::Completed) PlaySound(CLIP::WIN);
    shown_ = Outcome::Completed;
    PrefsControll::SaveHigh(GameData::Level, GameData::Score);
    PrefsControll::SetBest(GameData::Level);
    SetText(ThongBao, "Level " + std::to_string(GameData::Level) + "  completed");
    if (ThongBao)
        if (auto* t = ThongBao->GetComponentInChildren<platform::TextElement>(true)) t->color = platform::Color::White();
    Show(ReplayWenWin, true);
    Show(Next, true);
    PrefsControll::SaveLevel(GameData::Level);
}

void PanelGameOver::Failed() {
    if (shown_ != Outcome::Failed) PlaySound(CLIP::FAIL);
    shown_ = Outcome::Failed;
    SetText(ThongBao, "Level " + std::to_string(GameData::Level) + "  failed");
    if (ThongBao)
        if (auto* t = ThongBao->GetComponentInChildren<platform::TextElement>(true)) t->color = platform::Color::White();
    Show(ReplayWenFailed, true);
}

void PanelGameOver::ButReplay() {
    PlaySound(CLIP::EAT);
    MainGame::isrestart = true;
    services().screens.Reload();
}

void PanelGameOver::ButNext() {
    PlaySound(CLIP::EAT);
    GameData::NextLevel = true;
    services().screens.LoadAsync("Map");
}

void PanelGameOver::ButCancel() {
    PlaySound(CLIP::EAT);
    services().screens.LoadAsync("Map");
}
