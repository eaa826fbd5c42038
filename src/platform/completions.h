// Answers of services, delivered on the main thread in a later frame.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace platform {

/// Callbacks a service posts when it has answered a request. A callback never
/// runs inside the call that made the request, nor in the frame it was
/// posted: the engine runs it in the next frame step (engine.h, step 5), as
/// the answer of a real service arrives after the request has returned.
class Completions {
public:
    /// Queues `callback` for the next frame.
    void Post(std::function<void()> callback) { posted_.push_back(std::move(callback)); }
    /// Callbacks waiting to run.
    std::size_t pending() const { return posted_.size() + due_.size(); }

    // --- engine use ---------------------------------------------------------
    /// Makes everything posted so far due in this frame.
    void BeginFrame() {
        due_.insert(due_.end(), std::make_move_iterator(posted_.begin()), std::make_move_iterator(posted_.end()));
        posted_.clear();
    }
    /// Runs the due callbacks in the order they were posted; those they post
    /// wait for the next frame.
    void RunDue() {
        std::vector<std::function<void()>> run = std::exchange(due_, {});
        for (auto& callback : run) callback();
    }
    /// Drops every waiting callback (the engine shutting down).
    void Clear() {
        posted_.clear();
        due_.clear();
    }

private:
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> due_;
};

}  // namespace platform
