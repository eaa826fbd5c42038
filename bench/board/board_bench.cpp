// Speed of the board: one frame step of a running match, a tap that removes
// a combo plus its refill, and the dead-board scan on plain data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "board/rules.h"
#include "board/testing/board_scenarios.h"
#include "engine/routine_scheduler.h"

namespace {

using board::testing::BoardHarness;
using board::testing::DeadRows;

/// Puts every candy of the grid `height` units above its cell, so that all 63
/// keep falling for many frames.
void Lift(BoardHarness& harness, float height) {
    GameControll& board = harness.board();
    for (int r = 0; r < board.rows(); ++r)
        for (int c = 0; c < board.columns(); ++c)
            if (auto* candy = board.cell(r, c))
                candy->SetPosition(board.RestingPosition(r, c) + platform::Vec3{0, height, 0});
}

// A running match 2 s after the build: about 90 clock routines waiting, and
// all 63 candies moving toward their cells at every step.
void BM_MatchFrameStep(benchmark::State& state) {
    BoardHarness harness({.timePlay = 1'000'000});
    harness.StartMatch();
    harness.StepSeconds(2);
    constexpr float kHeight = 600;  // 4000 frames of falling at 9 units per second
    Lift(harness, kHeight);
    int frames = 0;
    for (auto _ : state) {
        harness.Step();
        if (++frames == 3000) {
            state.PauseTiming();
            Lift(harness, kHeight);
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["routines"] = static_cast<double>(harness.scene().routines().waitingCount());
    state.counters["objects"] = static_cast<double>(harness.scene().objectCount());
}
BENCHMARK(BM_MatchFrameStep);

// A combo of eight along the bottom: the frame of the tap (search, score,
// marks) plus the frame 0.3 s later that refills eight cells, checks the board
// and destroys the combo with its sound and effect. Only those two frames are
// timed.
void BM_TapComboAndRefill(benchmark::State& state) {
    BoardHarness harness({.timePlay = 1'000'000});
    harness.StartMatch();
    harness.StepSeconds(2);
    auto rows = DeadRows();
    rows[8] = "NNNNNNN";                         // row 0
    rows[7][0] = 'N';                            // (1, 0)
    rows[3][4] = rows[2][4] = rows[1][4] = 'T';  // a move left after the refill
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        harness.Layout(rows);
        harness.Settle();
        const auto t0 = Clock::now();
        harness.Tap(0, 3);
        const auto t1 = Clock::now();
        harness.Step(17);
        const auto t2 = Clock::now();
        harness.Step(1);
        const auto t3 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count());
        if (harness.Plays("clear") != 0) state.SkipWithError("the refill left a dead board");
        harness.Step(20);  // the effect ends
    }
}
BENCHMARK(BM_TapComboAndRefill)->UseManualTime();

// The dead-board scan over a board with no move: every cell is searched.
void BM_DeadBoardScan(benchmark::State& state) {
    board::rules::KindGrid grid(9, 7);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 7; ++c) grid.at(r, c) = (r % 2) * 2 + (c % 2);
    for (auto _ : state) benchmark::DoNotOptimize(board::rules::FindMove(grid));
}
BENCHMARK(BM_DeadBoardScan);

}  // namespace

BENCHMARK_MAIN();
