// Recording a ticketed match and handing its record to the leaderboard queue.
#include "match/match_recorder.h"

#include "engine/services.h"
#include "state/game_data.h"

void MatchRecorder::OnCreate() {
    x2_ = GameData::X2;
    extraSeconds_ = GameData::TimePlus;
}

void MatchRecorder::Update() {
    ++frame_;
    if (recording_) Note();
    if (placeText && ticket_) {
        const OnlineBoard::Placement* p = OnlineBoard::instance ? &OnlineBoard::instance->placement() : nullptr;
        std::string line;
        if (!judged_ || !p || p->ticket != ticket_->id) {
            line.clear();
        } else if (p->state == OnlineBoard::Placement::State::Placed) {
            line = "Level " + std::to_string(p->level) + " board: #" + std::to_string(p->rank) + " of " +
                   std::to_string(p->size);
        } else if (p->state == OnlineBoard::Placement::State::Waiting) {
            line = "Sending to the leaderboard...";
        } else if (p->state == OnlineBoard::Placement::State::Queued) {
            line = "Offline: sent to the leaderboard later";
        } else if (p->state == OnlineBoard::Placement::State::Refused) {
            line = "Not counted on the leaderboard";
        }
        if (placeText->text != line) placeText->text = line;
    }
}

void MatchRecorder::Note() {
    using Kind = Input::Kind;
    const platform::Input& input = services().input;
    const float x = input.pointerPosition.x, y = input.pointerPosition.y;
    if (input.pointerDown && input.pointerUp)
        inputs_.push_back({frame_, Kind::Tap, x, y});
    else if (input.pointerDown)
        inputs_.push_back({frame_, Kind::Down, x, y});
    else if (input.pointerUp)
        inputs_.push_back({frame_, Kind::Up, x, y});
    if (input.backPressed) inputs_.push_back({frame_, Kind::Back});
    if (input.hidden) inputs_.push_back({frame_, Kind::Hide});
    // The match clock counts the local clock's seconds: the record carries
    // its reading at the first step and wherever it ran on while the game
    // stood still (a full-screen advert), so a replay counts the same.
    const double reading = services().clock->Reading();
    if (!clock_ || reading != *clock_ + static_cast<double>(services().time.unscaledDeltaTime()))
        inputs_.push_back({frame_, Kind::Clock, 0, 0, reading});
    clock_ = reading;
}

void MatchRecorder::BoardBuilt() {
    if (OnlineBoard::instance) ticket_ = OnlineBoard::instance->TakeTicket(GameData::Level);
    if (ticket_) {
        // The board draws its candies from the ticket's seed alone, as the
        // server's replay of this match does.
        GameData::TicketSeed = ticket_->seed;
        GameData::StartMatchRandom();
        services().log.Write("Level " + std::to_string(GameData::Level) + " is played for the global leaderboard.");
        return;
    }
    recording_ = false;
    inputs_.clear();
    inputs_.shrink_to_fit();
}

void MatchRecorder::Judged(std::int64_t score) {
    if (judged_ || !ticket_) return;
    judged_ = true;
    recording_ = false;
    if (!OnlineBoard::instance) return;
    if (!writer) {
        services().log.Write("No match record writer; the match counts on this device only.");
        return;
    }
    OnlineBoard::instance->Submit(*ticket_, writer({*ticket_, x2_, extraSeconds_, rulesCard_, inputs_, frame_}), score);
}
