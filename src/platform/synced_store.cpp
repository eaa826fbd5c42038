// Flushes followed by a copy of the store's folder to persistent storage.
#include "platform/synced_store.h"

namespace platform {

void SyncedStore::SetInt(std::string_view key, std::int32_t value) {
    inner_.SetInt(key, value);
    changed_ = true;
}

void SyncedStore::Flush() {
    if (!changed_) return;  // a flush with nothing changed copies nothing
    inner_.Flush();
    changed_ = false;
    wanted_ = true;
    StartIfDue();
}

void SyncedStore::Advance(float seconds) {
    if (running_) {
        std::string error;
        switch (sync_.Poll(error)) {
            case FolderSync::State::Running:
                return;
            case FolderSync::State::Succeeded:
                running_ = false;
                ++synced_;
                if (failing_) log_.Write("Saved progress is copied to the browser's storage again.");
                failing_ = false;
                break;
            case FolderSync::State::Failed:
                running_ = false;
                wanted_ = true;
                wait_ = retrySeconds_;
                if (!failing_)
                    log_.Write("Saved progress could not be copied to the browser's storage (" +
                               (error.empty() ? std::string("no reason given") : error) + "); it is kept and retried.");
                failing_ = true;
                return;  // the retry waits at least until the next frame
        }
    }
    if (wait_ > 0) wait_ -= seconds;
    StartIfDue();
}

void SyncedStore::StartIfDue() {
    if (!wanted_ || running_ || wait_ > 0) return;
    wanted_ = false;
    running_ = true;
    sync_.Start();
}

}  // namespace platform
