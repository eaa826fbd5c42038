// Recording a ticketed match and handing its record to the leaderboard queue.
#include "match/match_recorder.h"

#include <cmath>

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
    if (OnlineBoard::instance)
        OnlineBoard::instance->Submit(*ticket_, Write(*ticket_, x2_, extraSeconds_, inputs_, frame_), score);
}

std::string MatchRecorder::Write(const OnlineBoard::Ticket& ticket, bool x2, int extraSeconds,
                                 const std::vector<Input>& inputs, std::int64_t endFrame) {
    std::string out = "record 1\nlevel " + std::to_string(ticket.level) + "\nseed " + std::to_string(ticket.seed) +
                      "\nx2 " + (x2 ? "1" : "0") + "\nextra_seconds " + std::to_string(extraSeconds) +
                      "\nlevels_digest " + ticket.levelsDigest + "\n";
    for (const Input& in : inputs) {
        out += std::to_string(in.frame);
        if (in.back) {
            out += " back\n";
        } else {
            out += " tap " + std::to_string(std::lround(in.x)) + " " + std::to_string(std::lround(in.y)) + "\n";
        }
    }
    out += "end " + std::to_string(endFrame) + "\n";
    return out;
}
