// One simulated match on the real board screen.
#include "sim/match.h"

#include <algorithm>
#include <array>
#include <vector>

#include "board/game_controll.h"
#include "engine/drawing.h"
#include "state/game_data.h"

namespace sim {

namespace {

// The SplitMix64 step: unsigned arithmetic that wraps on purpose. It maps different inputs to
// different outputs and scatters neighbours such as seeds 1 and 2 far apart.
std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

/// The target kinds a collection mission still needs.
std::vector<int> WantedKinds() {
    std::vector<int> wanted;
    // An empty result also stands for "not a collection mission" and "no target list", so a caller
    // cannot take it alone as a mission fulfilled.
    if (GameData::MissionType != GameData::COLLECTION || !GameData::KeoCollection) return wanted;
    const auto& targets = *GameData::KeoCollection;
    // The game keeps two counters, so targets past the second are not looked at. With targets of
    // 10 and 8 and counts of 10 and 5, only the second kind is returned.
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
    // The first two tests are needed because WantedKinds() is empty for a missing or empty target
    // list as well, which would otherwise count as met.
    return GameData::KeoCollection && !GameData::KeoCollection->empty() && WantedKinds().empty();
}

}  // namespace

std::uint64_t MatchSeed(std::uint64_t baseSeed, int level, int run) {
    // Each value is mixed before the next is added. A plain exclusive or would give level 1, run 2
    // and level 2, run 1 the same seed, as both pairs combine to 3.
    return SplitMix(SplitMix(SplitMix(baseSeed) ^ static_cast<std::uint64_t>(level)) ^ static_cast<std::uint64_t>(run));
}

RecordedMatch PlayTicket(const LevelDef& level, std::uint32_t seed, const std::string& levelsDigest, PlayerKind player,
                         std::int32_t tapEvery, platform::Random& chooser) {
    // The last value makes the match a ticketed one; PlayMatch leaves it empty. Boosters stay at
    // their defaults.
    replay::LogicMatch match({level, {}, 1, seed});
    RecordedMatch played;
    replay::MatchRecord& r = played.record;
    r.level = level.level;
    r.seed = seed;
    r.levelsDigest = levelsDigest;
    std::int32_t next = 0;
    while (!match.finished()) {
        GameControll* board = match.board();
        // next moves only after a tap, so an unsettled board is asked again at the following step.
        // With tapEvery 30, a tap at frame 100 allows the next one from frame 130.
        if (tapEvery > 0 && board && match.frames() >= next && !GameControll::isGameOver && board->clickValue())
            if (auto kinds = board->SettledKinds())
                if (auto cell = ChooseTap(player, *kinds, {}, chooser)) {
                    const auto at = match.engine().scene().mainCamera()->WorldToScreen(
                        board->RestingPosition(cell->row, cell->column));
                    match.Tap(at);
                    // Stamped before Step(), so the input carries the number of the step that
                    // follows the tap.
                    r.inputs.push_back({match.frames(), replay::MatchRecord::Input::Kind::Tap, at.x, at.y});
                    next = match.frames() + tapEvery;
                }
        match.Step();
    }
    // Steps are numbered from 0 like the inputs: after 500 steps the last one is 499.
    r.end = match.frames() - 1;
    played.score = match.score();
    played.completed = match.verdict() == replay::LogicMatch::Verdict::Completed;
    return played;
}

MatchResult PlayMatch(const MatchSetup& setup) {
    // The match is not ticketed: the board draws from the run's source.
    replay::LogicMatch match({setup.level, setup.boosters, setup.seed, std::nullopt});
    // Its own source, so however many numbers a player draws, the board's sequence of draws does
    // not shift.
    platform::Random player(SplitMix(setup.seed ^ 0x706C61796572ull));  // apart from the board's draws

    MatchResult result;
    int nextTapFrame = 0;  // the earliest board frame for the next tap
    int tapFrame = -1;     // the board frame of the last tap
    std::optional<board::rules::KindGrid> view;

    for (;;) {
        GameControll* board = match.board();
        // The order of the tests matters: the board is asked for its kinds only once it exists,
        // the wait is over and it takes taps. view then holds the grid that the choice is made on.
        if (board && !GameControll::isGameOver && !GameControll::isPause && match.boardFrames() >= nextTapFrame &&
            board->clickValue() && (view = board->SettledKinds())) {
            if (auto cell = ChooseTap(setup.player, *view, WantedKinds(), player)) {
                platform::Camera* camera = match.engine().scene().mainCamera();
                match.Tap(camera->WorldToScreen(board->RestingPosition(cell->row, cell->column)));
                ++result.taps;
                tapFrame = match.boardFrames();
            }
            // Rounds the delay to whole frames: 0.4 s is 24 frames and 1.2 s is 72. At least one
            // frame passes, and the wait starts anew even when no cell was chosen.
            nextTapFrame = match.boardFrames() +
                           std::max(1, static_cast<int>(NextTapDelay(player) / replay::kFrameSeconds + 0.5f));
        }
        match.Step();
        // Without a board there is nothing to measure yet, so the checks below, the one for the
        // end included, wait for a later step.
        if (!match.board()) continue;
        // A tap that removed nothing leaves the board accepting taps.
        if (tapFrame == match.boardFrames() - 1 && match.board()->clickValue()) ++result.refused;
        // secondsToTarget is below 0 until it is set, so only the first frame that meets the
        // mission is recorded.
        if (result.secondsToTarget < 0 && !GameControll::isGameOver && MissionMet())
            result.secondsToTarget = static_cast<float>(match.boardFrames()) * replay::kFrameSeconds;
        if (match.finished()) break;
    }
    result.won = match.verdict() == replay::LogicMatch::Verdict::Completed;
    result.score = match.score();
    result.collected[0] = GameData::NumKeo1;
    result.collected[1] = GameData::NumKeo2;
    result.frames = match.frames();
    return result;
}

}  // namespace sim
