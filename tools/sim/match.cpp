// One simulated match on the real board screen.
#include "sim/match.h"

#include <algorithm>
#include <array>
#include <vector>

#include "board/board_templates.h"
#include "board/game_controll.h"
#include "doubles/memory_services.h"
#include "engine/drawing.h"
#include "engine/engine.h"
#include "match/board_screen.h"
#include "match/main_game.h"
#include "match/panel_game_over.h"
#include "state/game_data.h"

namespace sim {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
/// Frames the results panel gets to judge after the end (it waits one second
/// and then until the score ticker has counted every point).
constexpr int kVerdictFrames = 60 * 30;

std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

/// The target kinds a collection mission still needs.
std::vector<int> WantedKinds() {
    std::vector<int> wanted;
    if (GameData::MissionType != GameData::COLLECTION || !GameData::KeoCollection) return wanted;
    const auto& targets = *GameData::KeoCollection;
    const std::int32_t counts[2] = {GameData::NumKeo1, GameData::NumKeo2};
    for (std::size_t i = 0; i < targets.size() && i < 2; ++i)
        if (counts[i] < targets[i].Count) wanted.push_back(static_cast<int>(targets[i].KeoCollection));
    return wanted;
}

bool MissionMet() {
    // Points count when they are earned, as the results panel counts them,
    // not when the score ticker has shown them.
    if (GameData::MissionType == GameData::SCORE)
        return GameData::Score + GameControll::pendingScore() >= GameData::TargetScore;
    return GameData::KeoCollection && !GameData::KeoCollection->empty() && WantedKinds().empty();
}

/// Fresh game state for one match, and the state left behind cleared again,
/// so that every match starts as in a new process.
struct GameState {
    GameState() {
        GameData::ResetForTests();
        MainGame::isrestart = false;
    }
    ~GameState() { GameData::ResetForTests(); }
};

}  // namespace

std::uint64_t MatchSeed(std::uint64_t baseSeed, int level, int run) {
    return SplitMix(SplitMix(SplitMix(baseSeed) ^ static_cast<std::uint64_t>(level)) ^ static_cast<std::uint64_t>(run));
}

MatchResult PlayMatch(const MatchSetup& setup) {
    // The board screen makes no request, reports no score and keeps no
    // picture; the engine wants every service all the same. The clock
    // stands at noon.
    platform::MemoryServices memory;
    platform::Services& services = memory.services;
    services.random.Seed(setup.seed);
    services.log.SetQuiet(true);
    RegisterBoardTemplates(services.templates);
    services.screens.Register("MainGame", BuildMainGameScreen);
    platform::Random player(SplitMix(setup.seed ^ 0x706C61796572ull));  // apart from the board's draws

    GameState state;
    ApplyLevel(setup.level);
    ApplyLevelPictures(setup.level);
    GameData::X2 = setup.boosters.x2;
    GameData::TimePlus = setup.boosters.seconds;

    MatchResult result;
    platform::Engine engine(services, nullptr);
    engine.LoadFirstScreen("MainGame");
    platform::SceneObject* host = engine.scene().Find("MainGame");
    GameControll* board = nullptr;
    PanelGameOver* panel = nullptr;
    int boardFrames = 0;   // frame steps since the board controller was added
    int nextTapFrame = 0;  // the earliest board frame for the next tap
    int tapFrame = -1;     // the board frame of the last tap
    int endFrames = 0;
    std::optional<board::rules::KindGrid> view;

    for (;;) {
        // (the engine clears the input's edge flags at the end of each frame)
        if (board && !GameControll::isGameOver && !GameControll::isPause && boardFrames >= nextTapFrame &&
            board->clickValue() && (view = board->SettledKinds())) {
            if (auto cell = ChooseTap(setup.player, *view, WantedKinds(), player)) {
                platform::Camera* camera = engine.scene().mainCamera();
                services.input.pointerDown = services.input.pointerUp = true;
                services.input.pointerPosition = camera->WorldToScreen(board->RestingPosition(cell->row, cell->column));
                ++result.taps;
                tapFrame = boardFrames;
            }
            nextTapFrame = boardFrames + std::max(1, static_cast<int>(NextTapDelay(player) / kFrame + 0.5f));
        }
        engine.Step(kFrame);
        ++result.frames;

        if (!board) {
            board = host ? host->GetComponent<GameControll>() : nullptr;
            if (!board) continue;
            if (board->PanelGameOver) panel = board->PanelGameOver->GetComponent<PanelGameOver>();
        }
        ++boardFrames;
        // A tap that removed nothing leaves the board accepting taps.
        if (tapFrame == boardFrames - 1 && board->clickValue()) ++result.refused;
        if (result.secondsToTarget < 0 && !GameControll::isGameOver && MissionMet())
            result.secondsToTarget = static_cast<float>(boardFrames) * kFrame;
        if (!GameControll::isGameOver) continue;
        const auto outcome = panel ? panel->outcome() : PanelGameOver::Outcome::None;
        if (outcome == PanelGameOver::Outcome::Completed || outcome == PanelGameOver::Outcome::Failed ||
            outcome == PanelGameOver::Outcome::Win || ++endFrames > kVerdictFrames) {
            result.won = outcome == PanelGameOver::Outcome::Completed || outcome == PanelGameOver::Outcome::Win;
            break;
        }
    }
    result.score = GameData::Score + GameControll::pendingScore();
    result.collected[0] = GameData::NumKeo1;
    result.collected[1] = GameData::NumKeo2;
    engine.Shutdown();
    return result;
}

}  // namespace sim
