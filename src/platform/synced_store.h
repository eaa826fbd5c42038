// A key-value store whose file lives in a folder that must be copied to
// persistent storage after each write (the browser's IndexedDB, IDBFS).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/kv_store.h"
#include "platform/log.h"

namespace platform {

/// Copies a folder of the in-memory file system to persistent storage in the
/// background. Every call is made on the game's thread.
class FolderSync {
public:
    enum class State { Running, Succeeded, Failed };
    virtual ~FolderSync() = default;
    /// Starts one copy; called only when no copy is running.
    virtual void Start() = 0;
    /// How the copy started last is getting on; on failure `error` gets the reason.
    virtual State Poll(std::string& error) = 0;
};

/// Forwards everything to `inner`; after each Flush() that wrote something it
/// has the folder copied. Copies never overlap: a flush during a copy asks
/// for one more afterwards. A failed copy is logged once (until one
/// succeeds again) and retried after `retrySeconds`; the values stay in
/// memory and in the folder meanwhile, so nothing is lost while it fails.
class SyncedStore final : public KeyValueStore {
public:
    /// `inner`, `sync` and `log` are borrowed and must outlive the store.
    SyncedStore(KeyValueStore& inner, FolderSync& sync, Log& log, float retrySeconds = 2.0f)
        : inner_(inner), sync_(sync), log_(log), retrySeconds_(retrySeconds) {}

    void SetInt(std::string_view key, std::int32_t value) override;
    std::int32_t GetInt(std::string_view key) const override { return inner_.GetInt(key); }
    bool HasKey(std::string_view key) const override { return inner_.HasKey(key); }
    void Flush() override;
    std::map<std::string, std::int32_t, std::less<>> All() const override { return inner_.All(); }

    /// Once per frame, with the frame's seconds: completes the running copy,
    /// and starts the one that is due (a retry waits `retrySeconds`).
    void Advance(float seconds);

    /// Whether a copy is running.
    bool syncing() const { return running_; }
    /// Whether a written change still waits for its copy.
    bool pending() const { return wanted_ || running_; }
    /// Copies that succeeded so far.
    std::uint64_t synced() const { return synced_; }

private:
    void StartIfDue();

    KeyValueStore& inner_;
    FolderSync& sync_;
    Log& log_;
    float retrySeconds_;
    bool changed_ = false;  // SetInt since the last flush
    bool wanted_ = false;   // a copy is due
    bool running_ = false;
    bool failing_ = false;  // the last copy failed (logged once)
    float wait_ = 0;        // seconds before a retry may start
    std::uint64_t synced_ = 0;
};

}  // namespace platform
