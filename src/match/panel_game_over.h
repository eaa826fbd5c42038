// The results panel: judges the finished match, saves progress, offers
// replay, next level and back to the map.
#pragma once

#include "platform/scene.h"
#include "platform/ui.h"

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

    void Start() override;
    void Update() override;

    void ButReplay();
    void ButNext();
    void ButCancel();

    /// What the panel shows now.
    enum class Outcome { None, Counting, Completed, Failed, Win };
    Outcome outcome() const { return shown_; }

private:
    static platform::Routine delayGameOver(PanelGameOver* self);
    void GameOver();
    void Completed();
    void Failed();

    Outcome shown_ = Outcome::None;
};
