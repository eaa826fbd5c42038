// A logic-only match on the real board screen.
#include "replay/logic_match.h"

#include "board/board_templates.h"
#include "board/game_controll.h"
#include "match/board_screen.h"
#include "match/main_game.h"
#include "match/panel_game_over.h"
#include "state/game_data.h"

namespace replay {

namespace {

/// Frames the results panel gets to judge after the end (it waits one second
/// and then until the score ticker has counted every point).
constexpr std::int32_t kVerdictFrames = 60 * 30;

void ResetGameState() {
    GameData::ResetForTests();
    MainGame::isrestart = false;
}

}  // namespace

LogicMatch::LogicMatch(const MatchSetup& setup) {
    // The board screen makes no request, reports no score and keeps no
    // picture; the engine wants every service all the same. The clock
    // stands at noon.
    platform::Services& services = memory_.services;
    services.clock = &clock_;
    services.random.Seed(setup.runSeed);
    services.log.SetQuiet(true);
    RegisterBoardTemplates(services.templates);
    BoardScreenOptions board;
    board.firstHelp = setup.rulesCard;
    services.screens.Register("MainGame", [board](platform::Scene& scene) { BuildMainGameScreenWith(scene, board); });

    ResetGameState();
    ApplyLevel(setup.level);
    ApplyLevelPictures(setup.level);
    GameData::X2 = setup.boosters.x2;
    GameData::TimePlus = setup.boosters.seconds;
    GameData::TicketSeed = setup.ticketSeed;

    engine_ = std::make_unique<platform::Engine>(services, nullptr);
    engine_->LoadFirstScreen("MainGame");
    host_ = engine_->scene().Find("MainGame");
}

LogicMatch::~LogicMatch() {
    engine_->Shutdown();
    engine_.reset();
    ResetGameState();
}

void LogicMatch::Tap(platform::Vec2 at) {
    platform::Input& input = memory_.services.input;
    input.pointerPosition = at;
    input.pointerDown = input.pointerUp = true;
    input.pointerHeld = false;
}

void LogicMatch::Down(platform::Vec2 at) {
    platform::Input& input = memory_.services.input;
    input.pointerPosition = at;
    input.pointerDown = input.pointerHeld = true;
}

void LogicMatch::Up(platform::Vec2 at) {
    platform::Input& input = memory_.services.input;
    input.pointerPosition = at;
    input.pointerUp = true;
    input.pointerHeld = false;
}

void LogicMatch::StepClock::Advance(float seconds) {
    if (next_) {
        clock_.SetReading(*next_);
        next_.reset();
    } else {
        clock_.Advance(seconds);
    }
}

void LogicMatch::ClockInNextStep(double reading) { clock_.ReadInNextStep(reading); }

void LogicMatch::Hide() { memory_.services.input.hidden = true; }

void LogicMatch::Back() { memory_.services.input.backPressed = true; }

void LogicMatch::Step() {
    // (the engine clears the input's edge flags at the end of each frame)
    engine_->Step(kFrameSeconds);
    ++frames_;
    if (!board_) {
        board_ = host_ ? host_->GetComponent<GameControll>() : nullptr;
        if (!board_) return;
        if (board_->PanelGameOver) panel_ = board_->PanelGameOver->GetComponent<PanelGameOver>();
    }
    ++boardFrames_;
    if (GameControll::isGameOver) ++framesAfterEnd_;
}

LogicMatch::Verdict LogicMatch::verdict() const {
    if (!board_ || !GameControll::isGameOver || !panel_) return Verdict::None;
    switch (panel_->outcome()) {
        case PanelGameOver::Outcome::Completed:
        case PanelGameOver::Outcome::Win:
            return Verdict::Completed;
        case PanelGameOver::Outcome::Failed:
            return Verdict::Failed;
        case PanelGameOver::Outcome::None:
            break;
    }
    return Verdict::None;
}

bool LogicMatch::finished() const { return verdict() != Verdict::None || framesAfterEnd_ > kVerdictFrames; }

std::int32_t LogicMatch::score() const { return GameData::Score + GameControll::pendingScore(); }

}  // namespace replay
