// Layout of the board screen's panels.
#include "match/panels.h"

#include "match/panel_game_over.h"
#include "match/pause.h"
#include "platform/scene_builder.h"
#include "platform/services.h"

using namespace platform;
using namespace platform::build;

SceneObject& BuildPausePanel(Scene& scene, SceneObject& canvas) {
    auto& dim = Image(scene, canvas, "PanelPause", {0, 0, 480, 800}, "", Color::Black(0.6f));
    dim.blocksPointer = true;
    dim.fillMethod = FillMethod::Vertical;
    SceneObject& panel = dim.object();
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
    auto& dim = Image(scene, canvas, "PanelGameOver", {0, 0, 480, 800}, "", Color::Black(0.0f));
    dim.blocksPointer = true;
    SceneObject& panel = dim.object();

    auto& bg = Image(scene, panel, "BG_GameOver", {30, 130, 420, 560}, "bg_gameover");
    bg.fillMethod = FillMethod::Vertical;

    // The picture has a ribbon at the top (the outcome line) and a well below
    // it (score and mission).
    auto& score = Text(scene, panel, "Score", {86, 292, 308, 100}, "", 38);
    score.outline = 3;
    auto& target = Text(scene, panel, "Target", {86, 400, 308, 100}, "", 32, {1.0f, 0.93f, 0.6f, 1});
    target.outline = 3;
    auto collection = [&](const char* name, float x) -> SceneObject& {
        auto& icon = Image(scene, panel, name, {x, 420, 60, 60}, "");
        auto& count = Text(scene, icon.object(), std::string(name) + "Count", {x + 64, 420, 110, 60}, "", 30,
                           Color::White(), TextAlign::Left);
        count.outline = 2;
        return icon.object();
    };
    SceneObject& keo1 = collection("keo1", 80);
    SceneObject& keo2 = collection("keo2", 256);
    auto& thongBao = Text(scene, panel, "ThongBao", {60, 166, 360, 60}, "Time's up!", 32);
    thongBao.outline = 3;

    auto& replayWin = ImageButton(scene, panel, "ReplayWenWin", {72, 540, 100, 100}, "btn_replay");
    auto& replayFailed = ImageButton(scene, panel, "ReplayWenFailed", {72, 540, 100, 100}, "btn_replay");
    auto& cancel = ImageButton(scene, panel, "Cancel", {190, 540, 100, 100}, "btn_home");
    auto& next = ImageButton(scene, panel, "Next", {308, 540, 100, 100}, "btn_next");

    auto& win = Image(scene, panel, "WinPanel", {30, 130, 420, 560}, "win_panel");
    win.blocksPointer = true;
    auto& winText = Text(scene, win.object(), "WinText", {50, 516, 380, 84}, "You beat\nevery level!", 34,
                         {1.0f, 0.9f, 0.4f, 1});
    winText.outline = 4;
    ImageButton(scene, win.object(), "WinHome", {196, 604, 88, 88}, "btn_home")
        .AddPressHandler([&scene] { scene.services().screens.LoadAsync("Map"); });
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
    panel.SetActive(false);
    return panel;
}
