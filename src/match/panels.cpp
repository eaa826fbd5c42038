// Layout of the board screen's panels.
#include "match/panels.h"

#include "ads/admanager2.h"

#include "engine/scene_builder.h"
#include "engine/services.h"
#include "match/panel_game_over.h"
#include "match/pause.h"
#include "match/save_level_number.h"
#include "screen_parts/small_components.h"

using namespace platform;
using namespace platform::build;

SceneObject& BuildPausePanel(Scene& scene, SceneObject& canvas) {
    auto& dim = Image(scene, canvas, "PanelPause", kReferenceFrame.rect(), "", Color::Black(0.6f));
    dim.blocksPointer = true;
    dim.fillMethod = FillMethod::Vertical;
    SceneObject& panel = dim.object();
    panel.AddComponent<FillsScreen>();
    Image(scene, panel, "PauseBox", {50, 230, 380, 300}, "panel_small");
    auto& title = Text(scene, panel, "PauseTitle", {50, 262, 380, 70}, "Paused", 46);
    title.outline = 3;
    auto& resume = ImageButton(scene, panel, "resume", {110, 372, 110, 110}, "btn_resume");
    auto& menu = ImageButton(scene, panel, "menu", {260, 372, 110, 110}, "btn_home");
    auto& pause = panel.AddComponent<Pause>();
    pause.resume = &resume;
    pause.menu = &menu;
    panel.SetActive(false);
    return panel;
}

SceneObject& BuildResultsPanel(Scene& scene, SceneObject& canvas) {
    // The panel's own image dims the board; the panel starts it transparent.
    auto& dim = Image(scene, canvas, "PanelGameOver", kReferenceFrame.rect(), "", Color::Black(0.0f));
    dim.blocksPointer = true;
    SceneObject& panel = dim.object();
    panel.AddComponent<FillsScreen>();

    auto& bg = Image(scene, panel, "BG_GameOver", {30, 130, 420, 560}, "bg_gameover");
    bg.fillMethod = FillMethod::Vertical;

    // Everything that stands on the background, shown once it is drawn whole.
    // The picture has a ribbon at the top (the outcome line) and a well below
    // it (score and mission); the buttons sit on its lower part.
    SceneObject& contents = Element(scene, panel, "PanelContents", kReferenceFrame.rect());
    auto& score = Text(scene, contents, "Score", {86, 272, 308, 100}, "", 38);
    score.outline = 3;
    auto& target = Text(scene, contents, "Target", {86, 376, 308, 92}, "", 32, {1.0f, 0.93f, 0.6f, 1});
    target.outline = 3;
    // A collection kind: its picture, its count, and a check once the count is met.
    auto collection = [&](const char* name, float x, SceneObject*& done) -> SceneObject& {
        auto& icon = Image(scene, contents, name, {x, 396, 60, 60}, "");
        auto& count = Text(scene, icon.object(), std::string(name) + "Count", {x + 62, 396, 92, 60}, "", 30,
                           Color::White(), TextAlign::Left);
        count.outline = 2;
        done = &Image(scene, contents, std::string(name) + "Done", {x + 36, 384, 28, 28}, "check").object();
        return icon.object();
    };
    SceneObject* keo1Done = nullptr;
    SceneObject* keo2Done = nullptr;
    SceneObject& keo1 = collection("keo1", 78, keo1Done);
    SceneObject& keo2 = collection("keo2", 250, keo2Done);
    // Until the verdict (the panel's first second) the outcome line stands on
    // a plate of its own over the dimmed board.
    auto& waiting = Image(scene, panel, "TimesUpDim", kReferenceFrame.rect(), "", Color::Black(0.6f));
    waiting.object().AddComponent<FillsScreen>();
    Image(scene, waiting.object(), "TimesUpPlate", {70, 150, 340, 92}, "panel_small");
    auto& thongBao = Text(scene, panel, "ThongBao", {60, 166, 360, 60}, "Time's up!", 32);
    thongBao.outline = 3;

    auto& replayWin = ImageButton(scene, contents, "ReplayWenWin", {72, 482, 100, 100}, "btn_replay");
    // Failed shows replay and home only; the panel moves home across from this
    // replay button so the pair stands centred.
    auto& replayFailed = ImageButton(scene, contents, "ReplayWenFailed", {131, 482, 100, 100}, "btn_replay");
    auto& cancel = ImageButton(scene, contents, "Cancel", {190, 482, 100, 100}, "btn_home");
    auto& next = ImageButton(scene, contents, "Next", {308, 482, 100, 100}, "btn_next");
    // Where a match played for the global leaderboard placed on its level's
    // board, between the buttons and the video button.
    auto& place = Text(scene, contents, "GlobalPlace", {50, 584, 380, 30}, "", 20, {1.0f, 0.93f, 0.6f, 1});
    place.outline = 2;
    // A rewarded video on request; without one ready, a toast says so. Under
    // the buttons, inside the panel's frame.
    ImageButton(scene, contents, "WatchVideo", {120, 614, 240, 64}, "btn_wide", "Watch a video", 24)
        .AddPressHandler([] {
            if (Admanager2::instance) Admanager2::instance->Watch_VideoAdBtn();
        });

    auto& win = Image(scene, panel, "WinPanel", {30, 130, 420, 560}, "win_panel");
    win.blocksPointer = true;
    // The rays turn behind the trophy: the panel's back, the rays about the
    // trophy's centre, then the trophy, crown and confetti over them.
    Image(scene, win.object(), "Rays", {70, 180, 340, 340}, "rays").object().AddComponent<RayRotation>();
    Image(scene, win.object(), "WinPanelFront", {30, 130, 420, 560}, "win_panel_front");
    auto& winText =
        Text(scene, win.object(), "WinText", {50, 516, 380, 84}, "You beat\nevery level!", 34, {1.0f, 0.9f, 0.4f, 1});
    winText.outline = 4;
    auto& finalLevel = win.object().AddComponent<SaveLevelNumber>();
    ImageButton(scene, win.object(), "WinHome", {196, 604, 88, 88}, "btn_home").AddPressHandler([&finalLevel] {
        finalLevel.BackToMapBtn();
    });
    win.object().SetActive(false);

    auto& results = panel.AddComponent<PanelGameOver>();
    results.BG_GameOver = &bg.object();
    results.keo1 = &keo1;
    results.keo2 = &keo2;
    results.ReplayWenWin = &replayWin.object();
    results.ReplayWenFailed = &replayFailed.object();
    results.Next = &next.object();
    results.Cancel = &cancel.object();
    results.Target = &target.object();
    results.ThongBao = &thongBao.object();
    results.Score = &score.object();
    results.WinPanel = &win.object();
    results.finalLevel = &finalLevel;
    results.waitBackdrop = &waiting.object();
    results.keo1Done = keo1Done;
    results.keo2Done = keo2Done;
    results.contents = &contents;
    // The panel's first look, before it is first drawn (its Start comes a
    // frame after the board shows it): only the dimmed board and "Time's up!".
    for (SceneObject* o : {&keo1, &keo2, &replayWin.object(), &replayFailed.object(), &next.object(), &target.object(),
                           keo1Done, keo2Done, &bg.object(), &contents})
        o->SetActive(false);
    bg.fillAmount = 0;
    panel.SetActive(false);
    return panel;
}
