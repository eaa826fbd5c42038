// The results panel: judges the finished match, saves progress, offers
// replay, next level and back to the map.
#pragma once

#include <cstdint>

#include "engine/scene.h"
#include "engine/ui.h"

class MatchRecorder;
class SaveLevelNumber;

class PanelGameOver : public platform::Component {
public:
    // Set when the screen is built.
    platform::SceneObject* BG_GameOver = nullptr;
    platform::SceneObject* keo1 = nullptr;
    platform::SceneObject* keo2 = nullptr;
    platform::SceneObject* ReplayWenWin = nullptr;
    platform::SceneObject* ReplayWenFailed = nullptr;
    platform::SceneObject* Next = nullptr;
    platform::SceneObject* Cancel = nullptr;
    platform::SceneObject* Target = nullptr;
    platform::SceneObject* ThongBao = nullptr;
    platform::SceneObject* Score = nullptr;
    platform::SceneObject* WinPanel = nullptr;
    /// Shown behind the outcome line until the verdict (optional).
    platform::SceneObject* waitBackdrop = nullptr;
    /// Holds what stands on the background (score, mission, buttons); shown
    /// once the background is drawn whole under it (optional).
    platform::SceneObject* contents = nullptr;
    /// Checks beside the collection counts, shown for a met count (optional).
    platform::SceneObject* keo1Done = nullptr;
    platform::SceneObject* keo2Done = nullptr;
    /// Marks the game as beaten when the final level is completed (on WinPanel).
    SaveLevelNumber* finalLevel = nullptr;
    /// Hands a ticketed match's record to the leaderboard at the verdict (optional).
    MatchRecorder* recorder = nullptr;

    void Start() override;
    void Update() override;
    /// Leaving the board screen after the end, by any way, never loses the
    /// result: a match the panel has not judged yet is judged here.
    void OnDestroy() override;

    void ButReplay();
    void ButNext();
    void ButCancel();

    /// Judges the match now unless that is done already: the one-second wait
    /// calls it, and so does every way off the board screen.
    void JudgeNow();

    /// What the panel shows now: nothing until the verdict, then the outcome.
    enum class Outcome { None, Completed, Failed, Win };
    Outcome outcome() const { return verdict_; }

private:
    static platform::Routine delayGameOver(PanelGameOver* self);
    void GameOver();
    /// The verdict on the match as it stands; marks the game as beaten when
    /// the final level is met. Shows and saves nothing.
    Outcome Decide();
    void ShowMission();
    void Completed();
    void Failed();
    void Win();
    void SaveProgress();

    Outcome verdict_ = Outcome::None;
    /// The match's full score at the verdict: GameData::Score plus what the
    /// score ticker had still to count.
    std::int32_t total_ = 0;
};
