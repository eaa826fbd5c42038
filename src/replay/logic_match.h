// A match on the real board screen, logic only: the game's own board code in
// an engine with the in-memory services and no renderer, stepped at the
// game's fixed 1/60 s, from the board screen's opening to the results
// panel's verdict. The balance simulator and the replay of a record both
// play their matches on it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "doubles/memory_services.h"
#include "engine/engine.h"
#include "platform/math.h"
#include "state/level_def.h"

class GameControll;
class PanelGameOver;

namespace replay {

/// Boosters bought in the shop before the match.
struct Boosters {
    bool x2 = false;           ///< double score
    std::int32_t seconds = 0;  ///< extra seconds on the clock
};

struct MatchSetup {
    LevelDef level;
    Boosters boosters{};
    /// Seeds the run's random source (services().random).
    std::uint64_t runSeed = 1;
    /// A ticketed match: the board draws its candies from this seed alone.
    /// Without it the board draws from the run's source, as in a match
    /// started from the map without a ticket.
    std::optional<std::uint32_t> ticketSeed;
    /// The rules card opens by itself at the start, as on a player's first
    /// match (the countdown waits under it until a tap closes it).
    bool rulesCard = false;
};

/// The game's frame step, seconds.
inline constexpr float kFrameSeconds = 1.0f / 60.0f;

/// One match. Uses the process-wide game state (GameData and the board's
/// static values): only one may live at a time in a process. It resets
/// that state when made and when destroyed, so each starts as in a new
/// process.
class LogicMatch {
public:
    enum class Verdict { None, Completed, Failed };

    explicit LogicMatch(const MatchSetup& setup);
    ~LogicMatch();
    LogicMatch(const LogicMatch&) = delete;
    LogicMatch& operator=(const LogicMatch&) = delete;

    /// Input of the next Step(): a press at a point of the 480x800 reference
    /// frame, the back key.
    void Tap(platform::Vec2 at);
    void Down(platform::Vec2 at);
    void Up(platform::Vec2 at);
    void Back();
    /// The window minimised (the page hidden) in the next Step().
    void Hide();
    /// The local clock (whose seconds the match clock counts) reads
    /// `reading` in the next Step(), as a record says the game's did, and
    /// advances with each step from there, as the game's does.
    void ClockInNextStep(double reading);
    /// The local clock's reading in the last step.
    double clock() const { return clock_.Reading(); }
    /// Runs one frame step (the first is the board screen's frame 0).
    void Step();

    /// Frame steps run so far.
    std::int32_t frames() const { return frames_; }
    /// The board controller, once the countdown has added it (else null).
    GameControll* board() const { return board_; }
    /// Frame steps run since the board controller was added (the step
    /// that added it is the first).
    std::int32_t boardFrames() const { return boardFrames_; }
    /// The results panel's verdict so far (None until it has judged).
    Verdict verdict() const;
    /// The match is over: judged, or the panel has had 30 s after the end
    /// without judging (which the game never does; a caller should not
    /// wait for ever).
    bool finished() const;
    /// The score the results panel judges: GameData::Score with the points
    /// the score ticker has not shown yet.
    std::int32_t score() const;

    platform::Engine& engine() { return *engine_; }
    platform::Services& services() { return memory_.services; }

private:
    /// A clock that advances with each step, or takes the reading given for
    /// the next one.
    class StepClock final : public platform::LocalClock {
    public:
        int Hour() const override { return clock_.Hour(); }
        int Minute() const override { return clock_.Minute(); }
        int Second() const override { return clock_.Second(); }
        double Reading() const override { return clock_.Reading(); }
        void Advance(float seconds) override;
        void ReadInNextStep(double reading) { next_ = reading; }

    private:
        platform::SimulatedClock clock_{12 * 3600.0};  // noon
        std::optional<double> next_;
    };

    platform::MemoryServices memory_;
    StepClock clock_;
    std::unique_ptr<platform::Engine> engine_;
    platform::SceneObject* host_ = nullptr;
    GameControll* board_ = nullptr;
    PanelGameOver* panel_ = nullptr;
    std::int32_t frames_ = 0;
    std::int32_t boardFrames_ = 0;
    std::int32_t framesAfterEnd_ = 0;
};

}  // namespace replay
