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
    if (recording_) {
        const platform::Input& input = services().input;
        if (input.pointerDown) inputs_.push_back({frame_, false, input.pointerPosition.x, input.pointerPosition.y});
        if (input.backPressed) inputs_.push_back({frame_, true, 0, 0});
    }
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

void MatchRecorder::BoardBuilt() {
    if (OnlineBoard::instance) ticket_ = OnlineBoard::instance->TakeTicket(GameData::Level);
    if (ticket_) {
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
    OnlineBoard::instance->Submit(*ticket_, writer({*ticket_, x2_, extraSeconds_, inputs_, frame_}), score);
}
