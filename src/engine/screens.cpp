// Screen registry and load requests.
#include "engine/screens.h"

namespace platform {

// Keeps builders by name and one pending request, which a later Load overwrites; TakeDue, polled
// by the engine, counts its delay down and hands out the builder.
void Screens::Register(std::string name, Builder build) { builders_[std::move(name)] = std::move(build); }

bool Screens::Has(std::string_view name) const { return builders_.find(name) != builders_.end(); }

void Screens::Load(std::string_view name) {
    pending_ = name;
    pendingDelay_ = 0;
}

void Screens::LoadAsync(std::string_view name) {
    // A synchronous load asked for in the same frame wins.
    if (pendingDelay_ == 0) return;
    pending_ = name;
    pendingDelay_ = 1;
}

const Screens::Builder* Screens::TakeDue(std::string& name) {
    if (pendingDelay_ < 0) return nullptr;
    if (pendingDelay_ > 0) {
        --pendingDelay_;
        return nullptr;
    }
    pendingDelay_ = -1;
    auto it = builders_.find(pending_);
    // Set even for an unregistered name, so the caller can tell that from nothing being due.
    name = pending_;
    if (it == builders_.end()) return nullptr;
    current_ = pending_;
    return &it->second;
}

void Screens::RunQuitCallbacks() {
    // Moved out first, so a callback that calls OnQuit cannot disturb this loop.
    auto callbacks = std::move(onQuit_);
    onQuit_.clear();
    for (auto& cb : callbacks) cb();
}

}  // namespace platform
