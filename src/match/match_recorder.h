// The record of a match played for the global leaderboard: the ticket it was
// played on, the boosters bought and every input the board screen received,
// by frame step, written when the results panel judges it and handed to the
// leaderboard's queue.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine/ui.h"
#include "state/online_board.h"

class MatchRecorder final : public platform::Component {
public:
    /// One input as the board screen received it.
    struct Input {
        /// A press and release in one step, the finger coming down, lifting,
        /// the back key, the window minimised (the page hidden), the local
        /// clock's reading in the step.
        enum class Kind { Tap, Down, Up, Back, Hide, Clock };
        std::int64_t frame = 0;  ///< frame step from the board screen's first (0)
        Kind kind = Kind::Tap;
        float x = 0;  ///< reference pixels, origin top left (Tap, Down, Up)
        float y = 0;
        double clock = 0;  ///< Clock
    };

    /// What a ticketed match sends: the ticket's level, seed and digest, the
    /// boosters, the inputs and the frame of the verdict.
    struct Record {
        OnlineBoard::Ticket ticket;
        bool x2 = false;
        int extraSeconds = 0;
        bool rulesCard = false;
        std::vector<Input> inputs;
        std::int64_t end = 0;
    };
    /// Writes a record as the server reads it (the program sets the shared
    /// replay library's writer); without one, a ticketed match is not sent.
    static inline std::function<std::string(const Record&)> writer;

    /// The results panel's line for this match's place on the level's board;
    /// hidden for a match played on this device only.
    platform::TextElement* placeText = nullptr;

    /// Reads the boosters the match starts with; runs before the match start
    /// uses them up (the recorder is made first on its object).
    void OnCreate() override;
    void Update() override;

    /// The rules card opened by itself at the match's start (the player's
    /// first match): the countdown waited under it.
    void RulesCardOpened() { rulesCard_ = true; }
    /// The board is being built: takes the ticket if it came, and from then on
    /// the match is recorded for the global board; without one it counts on
    /// this device only and nothing is kept.
    void BoardBuilt();
    /// The results panel judged the match with `score`: writes the record and
    /// queues it (once).
    void Judged(std::int64_t score);

    bool ticketed() const { return ticket_.has_value(); }
    const std::vector<Input>& inputs() const { return inputs_; }
    std::int64_t frame() const { return frame_; }

private:
    /// Notes this step's input and the clock's reading.
    void Note();

    std::int64_t frame_ = -1;
    bool recording_ = true;  // until the board is built without a ticket
    bool x2_ = false;
    bool rulesCard_ = false;
    int extraSeconds_ = 0;
    std::optional<OnlineBoard::Ticket> ticket_;
    // The clock's reading after the last step, to see it move by more than
    // the step's time.
    std::optional<double> clock_;
    std::vector<Input> inputs_;
    bool judged_ = false;
};
