// Matches replayed from their records: a played match's record replays to the
// same score and verdict whatever else drew from the run's random source, and
// records that are not of a match played here are refused.
#include "replay/replay.h"

#include <functional>

#include <gtest/gtest.h>

#include <algorithm>

#include "board/game_controll.h"
#include "engine/drawing.h"
#include "replay/logic_match.h"
#include "sim/players.h"
#include "state/game_data.h"

namespace replay {
namespace {

LevelDef Level(const char* json) {
    std::string error;
    auto def = ParseLevel(json, &error);
    EXPECT_TRUE(def.has_value()) << error;
    return def.value_or(LevelDef{});
}

const LevelDef kScore = Level(R"({"level": 3, "mission": "score", "target": 900, "time": 20})");
const LevelDef kOutOfReach = Level(R"({"level": 3, "mission": "score", "target": 900000, "time": 20})");
const LevelDef kCollection = Level(
    R"({"level": 4, "mission": "collection", "collect": [{"kind": "DAU", "count": 12}, {"kind": "OT", "count": 10}], "time": 20})");

struct Played {
    MatchRecord record;
    std::int32_t score = 0;
    bool completed = false;
};

/// Plays a ticketed match as the game would: the greedy player taps every
/// 0.3 s on a settled board, and once pauses with the back key for a second.
/// `eachFrame` runs before every frame step (what else the game does then).
Played Play(const LevelDef& level, std::uint32_t seed, Boosters boosters = {},
            const std::function<void(LogicMatch&)>& eachFrame = {}) {
    LogicMatch match({level, boosters, 1234, seed});
    Played played;
    MatchRecord& r = played.record;
    r.level = level.level;
    r.seed = seed;
    r.x2 = boosters.x2;
    r.extraSeconds = boosters.seconds;
    r.levelsDigest = std::string(64, '0');
    platform::Random player(5);
    std::int32_t nextTap = 0, pausedAt = -1;
    while (!match.finished()) {
        const std::int32_t frame = match.frames();
        if (eachFrame) eachFrame(match);
        GameControll* board = match.board();
        if (board && pausedAt < 0 && match.boardFrames() == 400) {
            match.Back();
            r.inputs.push_back({frame, MatchRecord::Input::Kind::Back});
            pausedAt = frame;
        } else if (pausedAt >= 0 && frame == pausedAt + 60) {
            match.Back();
            r.inputs.push_back({frame, MatchRecord::Input::Kind::Back});
        } else if (board && frame >= nextTap && !GameControll::isGameOver && board->clickValue()) {
            if (auto kinds = board->SettledKinds()) {
                if (auto cell = sim::ChooseTap(sim::PlayerKind::Greedy, *kinds, {}, player)) {
                    const auto at = match.engine().scene().mainCamera()->WorldToScreen(
                        board->RestingPosition(cell->row, cell->column));
                    match.Tap(at);
                    r.inputs.push_back({frame, MatchRecord::Input::Kind::Tap, at.x, at.y});
                    nextTap = frame + 18;
                }
            }
        }
        match.Step();
    }
    EXPECT_NE(match.verdict(), LogicMatch::Verdict::None);
    r.end = match.frames() - 1;
    played.score = match.score();
    played.completed = match.verdict() == LogicMatch::Verdict::Completed;
    return played;
}

/// The record as text and back: what a replay gets is what was sent.
MatchRecord ThroughText(const MatchRecord& r) {
    std::string error;
    auto back = ReadMatchRecord(WriteMatchRecord(r), &error);
    EXPECT_TRUE(back) << error;
    return back.value_or(MatchRecord{});
}

TEST(Replay, APlayedMatchReplaysToItsScoreAndVerdict) {
    struct Case {
        const char* name;
        LevelDef level;
        Boosters boosters;
        bool completed;
    };
    const Case cases[] = {
        {"score, completed", kScore, {}, true},
        {"score out of reach, failed", kOutOfReach, {}, false},
        {"collection, double score and 10 s", kCollection, {true, 10}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Played played = Play(c.level, 777, c.boosters);
        ASSERT_GT(played.record.inputs.size(), 10u);
        EXPECT_EQ(played.completed, c.completed);
        const ReplayResult r = Replay(ThroughText(played.record), c.level);
        ASSERT_TRUE(r.replayed()) << r.refusal;
        EXPECT_EQ(r.score, played.score);
        EXPECT_EQ(r.completed, played.completed);
        EXPECT_EQ(r.frames, played.record.end + 1);
    }
}

// The local clock jumps mid-match as it does when a full-screen advert held
// the game while the clock ran on: the record carries the reading of that
// step, and the replay's match clock counts the same seconds from it.
TEST(Replay, AClockThatRanOnWhileTheGameStoodStillReplays) {
    const double jumpTo = 12 * 3600.0 + 37.55;
    std::int32_t jumpedAt = -1;
    Played played = Play(kScore, 4242, {}, [&](LogicMatch& m) {
        if (jumpedAt < 0 && m.boardFrames() == 500) {
            jumpedAt = m.frames();
            m.ClockInNextStep(jumpTo);
        }
    });
    ASSERT_GE(jumpedAt, 0);
    MatchRecord& r = played.record;
    const MatchRecord::Input line{jumpedAt, MatchRecord::Input::Kind::Clock, 0, 0, jumpTo};
    r.inputs.insert(std::upper_bound(r.inputs.begin(), r.inputs.end(), line,
                                     [](const auto& a, const auto& b) { return a.frame < b.frame; }),
                    line);
    const ReplayResult replayed = Replay(ThroughText(r), kScore);
    ASSERT_TRUE(replayed.replayed()) << replayed.refusal;
    EXPECT_EQ(replayed.score, played.score);
    EXPECT_EQ(replayed.frames, r.end + 1);

    // Without the line the match clock counts other seconds: not this match.
    std::erase(r.inputs, line);
    EXPECT_FALSE(Replay(ThroughText(r), kScore).replayed());
}

TEST(Replay, TheBoardDrawsFromTheTicketAloneInATicketedMatch) {
    // The game draws from the run's source during a match (the advertising
    // manager's popup, say); the replay runs the board alone. Same candies.
    const Played quiet = Play(kScore, 4242);
    int draws = 0;
    const Played busy = Play(kScore, 4242, {}, [&](LogicMatch& m) {
        m.services().random.Range(0, 100);
        ++draws;
    });
    EXPECT_GT(draws, 1000);
    EXPECT_EQ(busy.record, quiet.record);
    EXPECT_EQ(busy.score, quiet.score);

    // Another ticket deals another board.
    EXPECT_NE(Play(kScore, 4243).record.inputs, quiet.record.inputs);
    // The ticket serves one match: the next start without one is unticketed.
    EXPECT_FALSE(GameData::TicketSeed.has_value());
}

TEST(Replay, ATicketlessMatchStillDrawsFromTheRunsSource) {
    auto firstCandy = [](std::uint64_t runSeed) {
        LogicMatch match({kScore, {}, runSeed, std::nullopt});
        std::optional<board::rules::KindGrid> kinds;
        while (!kinds && match.frames() < 1000) {
            match.Step();
            if (match.board()) kinds = match.board()->SettledKinds();
        }
        return kinds ? kinds->cells : std::vector<int>{};
    };
    EXPECT_FALSE(firstCandy(1).empty());
    EXPECT_EQ(firstCandy(1), firstCandy(1));
    EXPECT_NE(firstCandy(1), firstCandy(2));
}

TEST(Replay, RecordsNotOfAMatchPlayedHereAreRefused) {
    const Played played = Play(kScore, 99);
    const MatchRecord& good = played.record;
    ASSERT_GE(good.inputs.size(), 4u);
    using Edit = std::function<void(MatchRecord&)>;
    struct Case {
        const char* name;
        Edit edit;
        std::string refusal;
    };
    const std::int32_t firstTap = [&] {
        for (const auto& i : good.inputs)
            if (i.kind == MatchRecord::Input::Kind::Tap) return i.frame;
        return 0;
    }();
    const Case cases[] = {
        {"another level", [](MatchRecord& r) { r.level = 4; }, "the record is of level 4, not of level 3"},
        {"a booster the shop does not sell", [](MatchRecord& r) { r.extraSeconds = 15; },
         "the shop sells no booster of 15 extra seconds"},
        {"taps faster than a finger",
         [&](MatchRecord& r) {
             r.inputs.insert(r.inputs.begin(), {firstTap - 1, MatchRecord::Input::Kind::Tap, 10, 10});
         },
         "closer than a finger can tap"},
        {"the verdict earlier than the match's", [](MatchRecord& r) { r.end -= 1; }, "the match was not judged by"},
        {"the verdict later than the match's", [](MatchRecord& r) { r.end += 1; }, "was judged at frame"},
        {"input after the verdict",
         [](MatchRecord& r) {
             r.inputs.push_back({r.end + 5, MatchRecord::Input::Kind::Back});
         },
         "comes after the verdict"},
        {"a finger lifting that never came down",
         [&](MatchRecord& r) {
             r.inputs.push_back({firstTap + 1, MatchRecord::Input::Kind::Up, 10, 10});
         },
         "the finger lifts at frame"},
        {"a finger coming down while it is down",
         [&](MatchRecord& r) {
             r.inputs.push_back({firstTap - 10, MatchRecord::Input::Kind::Down, 10, 10});
         },
         "comes down at frame"},
        {"the clock set back to stretch the match clock",
         [&](MatchRecord& r) {
             r.inputs.push_back({firstTap, MatchRecord::Input::Kind::Clock, 0, 0, 50000});
             r.inputs.push_back({firstTap + 30, MatchRecord::Input::Kind::Clock, 0, 0, 49999});
         },
         "the clock goes back at frame"},
        {"left to the map before the verdict",
         [](MatchRecord& r) {
             r.inputs.resize(1);  // pause at the first tap's frame and never resume
             r.inputs[0].kind = MatchRecord::Input::Kind::Back;
         },
         "not judged by"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MatchRecord bad = good;
        c.edit(bad);
        std::stable_sort(bad.inputs.begin(), bad.inputs.end(),
                         [](const auto& a, const auto& b) { return a.frame < b.frame; });
        const ReplayResult r = Replay(bad, kScore);
        EXPECT_FALSE(r.replayed());
        EXPECT_NE(r.refusal.find(c.refusal), std::string::npos) << r.refusal;
    }
    // The unedited record still replays (the cases are refused for their edit).
    EXPECT_TRUE(Replay(good, kScore).replayed());
}

}  // namespace
}  // namespace replay
