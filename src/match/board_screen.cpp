// Layout of the board screen. The board itself is made by GameControll when
// the countdown ends; this file places everything around it.
#include "match/board_screen.h"

#include "ads/admanager2.h"
#include "board/game_controll.h"
#include "board/move_hint.h"
#include "engine/drawing.h"
#include "engine/scene_builder.h"
#include "match/main_game.h"
#include "match/match_recorder.h"
#include "match/panel_game_over.h"
#include "match/panels.h"
#include "screen_parts/help_card.h"
#include "share/screenshot_panel.h"
#include "sound/sound_controller.h"
#include "state/online_board.h"

using namespace platform;
using namespace platform::build;

void BuildMainGameScreen(Scene& scene) { BuildMainGameScreenWith(scene, {}); }

void BuildMainGameScreenWith(Scene& scene, const BoardScreenOptions& options) {
    // The run-long singletons: a copy made here removes itself when one exists.
    SoundController::CreateObject(scene);
    Admanager2::CreateObject(scene);
    if (!options.leaderboardUrl.empty()) OnlineBoard::CreateObject(scene, options.leaderboardUrl);

    // The board controller joins this object when the countdown ends. It is
    // made before the panels so that, within a frame, the board steps before
    // the pause panel: the back key that pauses is then never also the one
    // that resumes.
    auto& mainGameObject = scene.CreateObject("MainGame");

    auto& camera = scene.CreateObject("Main Camera");
    camera.localPosition = {0, 0, -10};
    camera.AddComponent<Camera>().orthographicSize = 2.5f;

    // Behind the candies: the sky and the plate the grid stands on. The grid
    // spans x -1.21..1.21 and y -1.51..1.62 world units (160 px per unit).
    auto& back = CanvasRoot(scene, "BackCanvas", -1);
    Image(scene, back, "Background", kReferenceFrame.rect(), "bg_board").object().AddComponent<FillsScreen>();
    Image(scene, back, "BoardBackdrop", {32, 126, 416, 530}, "board_backdrop");

    auto& hud = CanvasRoot(scene, "Canvas", 1);
    Image(scene, hud, "HudBar", {0, 0, kReferenceFrame.width, 120}, "hud_bar");
    auto& score = Text(scene, hud, "txtScore", {18, 14, 250, 44}, "Score 0", 30, Color::White(), TextAlign::Left);
    score.outline = 2;
    Image(scene, hud, "ClockIcon", {292, 16, 40, 40}, "clock");
    auto& timer = Text(scene, hud, "Timer", {336, 14, 76, 44}, "", 34, Color::White(), TextAlign::Left);
    timer.outline = 2;
    // Phones without a back key pause here; the board shows it while the match runs.
    auto& pauseControl = ImageButton(scene, hud, "PauseControl", {414, 2, 60, 60}, "btn_pause");
    pauseControl.AddPressHandler([&mainGameObject] {
        if (auto* board = mainGameObject.GetComponent<GameControll>()) board->PressPause();
    });
    // Double score bought in the shop: a badge under the score for the whole match.
    auto& x2 = Text(scene, hud, "txtX2", {18, 58, 64, 34}, "\u00d72", 26, {1.0f, 0.86f, 0.3f, 1});
    x2.outline = 3;

    // The mission sits on the grass below the board: a score target, or one
    // or two candy kinds with their counts.
    auto& target = Text(scene, hud, "Target", {150, 684, 250, 56}, "", 32, {1.0f, 0.95f, 0.6f, 1}, TextAlign::Left);
    target.outline = 3;
    Image(scene, target.object(), "TargetIcon", {92, 684, 52, 52}, "target");
    auto makeCollection = [&](const char* name, float x) -> SceneObject& {
        auto& icon = Image(scene, hud, name, {x, 680, 60, 60}, "");
        auto& count = Text(scene, icon.object(), std::string(name) + "Count", {x + 64, 680, 110, 60}, "0/0", 32,
                           Color::White(), TextAlign::Left);
        count.outline = 3;
        return icon.object();
    };
    SceneObject& keo1 = makeCollection("Keo1", 60);
    SceneObject& keo2 = makeCollection("Keo2", 256);

    auto& gray = Image(scene, hud, "panelGray", kReferenceFrame.rect(), "", {0.25f, 0.22f, 0.32f, 0.55f});
    gray.blocksPointer = true;
    gray.object().AddComponent<FillsScreen>();
    auto& start = Text(scene, hud, "txtStart", {0, 280, kReferenceFrame.width, 240}, "", 170, {1.0f, 0.9f, 0.35f, 1});
    start.outline = 6;

    // The capture button sits in the top bar, clear of the board; it takes a
    // thumb's press over more than its picture.
    auto& capture = ImageButton(scene, hud, "ScreenShot", {424, 70, 46, 46}, "camera");
    capture.touchSize = {60, 60};
    BuildScreenShotPanel(scene, capture.object());

    SceneObject& pause = BuildPausePanel(scene, hud);
    SceneObject& results = BuildResultsPanel(scene, hud);

    // Before the match start, which uses up the boosters the recorder notes.
    auto& recorder = mainGameObject.AddComponent<MatchRecorder>();
    if (SceneObject* contents = results.FindChild("PanelContents"))
        if (SceneObject* place = contents->FindChild("GlobalPlace"))
            recorder.placeText = place->GetComponent<TextElement>();
    if (auto* panel = results.GetComponent<PanelGameOver>()) panel->recorder = &recorder;
    auto& mainGame = mainGameObject.AddComponent<MainGame>();
    mainGame.Timer = &timer;
    mainGame.txtScore = &score;
    mainGame.target = &target.object();
    mainGame.keo1 = &keo1;
    mainGame.keo2 = &keo2;
    mainGame.panelGray = &gray.object();
    mainGame.panelGameOver = &results;
    mainGame.panelPause = &pause;
    mainGame.pauseControl = &pauseControl.object();
    mainGame.x2Badge = &x2.object();
    mainGame.recorder = &recorder;
    if (options.firstHelp) mainGame.firstHelp = &BuildHelpCard(scene);
    // After the match start and before the board controller, which joins the
    // object last: the hint sees a tap in the frame the board handles it.
    mainGameObject.AddComponent<MoveHint>().on = options.moveHint;
}
