// Replaying a match record on the board alone.
#include "replay/replay.h"

#include <algorithm>

#include "replay/logic_match.h"

namespace replay {

namespace {

using Kind = MatchRecord::Input::Kind;

/// Checks what can be checked before playing; empty when the record may be played.
std::string Precheck(const MatchRecord& record, const LevelDef& level) {
    // A record is tied to one level, because the same inputs on another board would produce an
    // unrelated match.
    if (record.level != level.level)
        return "the record is of level " + std::to_string(record.level) + ", not of level " +
               std::to_string(level.level);
    // Membership in the short list decides: 0 (none bought), 10 and 20 pass, while 15 is refused.
    if (std::find(std::begin(kShopExtraSeconds), std::end(kShopExtraSeconds), record.extraSeconds) ==
        std::end(kShopExtraSeconds))
        return "the shop sells no booster of " + std::to_string(record.extraSeconds) + " extra seconds";
    // Starting one full gap before frame 0 lets a first tap at frame 0 pass: 0 - (-3) = 3, which
    // is not below the minimum of 3.
    std::int32_t lastTap = -kMinFramesBetweenTaps;
    bool fingerDown = false;
    for (const auto& input : record.inputs) {
        const std::string at = " at frame " + std::to_string(input.frame);
        // An input on the end frame itself is accepted, since Replay applies that frame's inputs
        // before the step that should bring the verdict.
        if (input.frame > record.end)
            return "input" + at + " comes after the verdict at frame " + std::to_string(record.end);
        // A lift only closes an open Down. It then leaves through the `continue` below, so lifts
        // do not count towards the spacing of taps.
        if (input.kind == Kind::Up) {
            if (!fingerDown) return "the finger lifts" + at + " without having come down";
            fingerDown = false;
        }
        if (input.kind != Kind::Tap && input.kind != Kind::Down) continue;
        // This refuses a Tap as well as a second Down while the finger is held.
        if (fingerDown) return "the finger comes down" + at + " while it is down";
        // A Tap is a complete touch and leaves the finger up; a Down holds it until an Up arrives.
        fingerDown = input.kind == Kind::Down;
        // With the last touch at frame 10, one at 12 is refused and one at 13 passes. A touch
        // earlier than the last gives a negative gap and is refused too.
        if (input.frame - lastTap < kMinFramesBetweenTaps)
            return "taps at frames " + std::to_string(lastTap) + " and " + std::to_string(input.frame) +
                   " are closer than a finger can tap";
        lastTap = input.frame;
    }
    return {};
}

}  // namespace

ReplayResult Replay(const MatchRecord& record, const LevelDef& level) {
    ReplayResult result;
    // The check runs before the LogicMatch is built, so a record refused here leaves the
    // process-wide game state untouched.
    result.refusal = Precheck(record, level);
    if (!result.replayed()) return result;

    // The run's own source draws nothing in a ticketed match; any seed does.
    LogicMatch match({level, {record.x2, record.extraSeconds}, 0, record.seed, record.rulesCard});
    std::size_t next = 0;
    bool clockSet = false;
    // The end frame is included: for an end of 1200 the loop still applies the inputs of frame
    // 1200 and takes one more step, leaving the count at 1201.
    while (match.frames() <= record.end) {
        const std::int32_t frame = match.frames();
        // Several inputs may share a frame and are applied in record order. The index moves only
        // forward, so the inputs have to be stored by ascending frame.
        for (; next < record.inputs.size() && record.inputs[next].frame == frame; ++next) {
            const auto& input = record.inputs[next];
            switch (input.kind) {
                case Kind::Tap:
                    match.Tap({input.x, input.y});
                    break;
                case Kind::Down:
                    match.Down({input.x, input.y});
                    break;
                case Kind::Up:
                    match.Up({input.x, input.y});
                    break;
                case Kind::Back:
                    match.Back();
                    break;
                case Kind::Hide:
                    match.Hide();
                    break;
                case Kind::Clock:
                    // The clock runs on while a full-screen advert holds the
                    // game, never back: a clock set back would stretch the
                    // match clock.
                    if (clockSet && input.clock < match.clock()) {
                        result.refusal = "the clock goes back at frame " + std::to_string(frame);
                        return result;
                    }
                    // The first clock is accepted whatever its value; a later one may equal the
                    // match's clock but not precede it. It has to be handed over before Step,
                    // which uses it for this same frame.
                    match.ClockInNextStep(input.clock);
                    clockSet = true;
                    break;
            }
        }
        match.Step();
        if (match.finished()) break;
    }
    result.frames = match.frames();
    const auto verdict = match.verdict();
    // A match that would be judged after the record's end also lands here, because the loop stops
    // before reaching its verdict.
    if (verdict == LogicMatch::Verdict::None) {
        result.refusal = match.board() && match.finished()
                             ? "the results panel gave no verdict"
                             : "the match was not judged by the record's end at frame " + std::to_string(record.end);
        return result;
    }
    // The count was already advanced by the step that judged the match, so the verdict belongs to
    // the frame before it: 1201 steps mean frame 1200.
    const std::int32_t judgedAt = match.frames() - 1;
    if (judgedAt != record.end) {
        result.refusal = "the match was judged at frame " + std::to_string(judgedAt) + ", the record says frame " +
                         std::to_string(record.end);
        return result;
    }
    // Score and completion are filled in only after every refusal has been ruled out; a refused
    // result keeps 0 and false.
    result.score = match.score();
    result.completed = verdict == LogicMatch::Verdict::Completed;
    return result;
}

}  // namespace replay
