// The opening of the board screen: boosters, adverts, music, the 3-2-1
// countdown, then the board controller.
#pragma once

#include "engine/scene.h"
#include "engine/ui.h"

class MatchRecorder;
class HelpCard;

class MainGame : public platform::Component {
public:
    /// Set by the results panel's replay; skips the opening wait from then on.
    static inline bool isrestart = false;

    // Set when the screen is built.
    platform::TextElement* Timer = nullptr;
    platform::TextElement* txtScore = nullptr;
    platform::SceneObject* target = nullptr;
    platform::SceneObject* keo1 = nullptr;
    platform::SceneObject* keo2 = nullptr;
    platform::SceneObject* panelGray = nullptr;
    platform::SceneObject* panelGameOver = nullptr;
    platform::SceneObject* panelPause = nullptr;
    /// The on-screen pause control, handed to the board controller (optional).
    platform::SceneObject* pauseControl = nullptr;
    /// Shown for the whole match when it scores double (optional).
    platform::SceneObject* x2Badge = nullptr;
    /// Told when the board is built, so a ticketed match is recorded (optional).
    MatchRecorder* recorder = nullptr;
    /// The rules card, opened by itself before the countdown until the player
    /// has once closed it (optional: none, never opened).
    HelpCard* firstHelp = nullptr;

    void OnCreate() override;
    void Start() override;
    void Update() override;

    /// Seconds left on the countdown (tests).
    float timerValue() const { return timer; }
    bool hasStarted() const { return started; }

private:
    static platform::Routine start(MainGame* self, float time);

    platform::TextElement* txtStart = nullptr;
    float timer = 4;
    bool notAdd = true;
    bool started = false;
    bool doubleScore_ = false;  // this match uses up a double-score booster
};
