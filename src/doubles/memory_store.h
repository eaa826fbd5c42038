// A key-value store held in memory only, for headless runs and game-logic tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/kv_store.h"

namespace platform {

/// Keeps the values in memory and a copy of them as of the last flush that
/// had changes, so tests can see what a real backend would have persisted.
/// Counts its calls so tests can tell whether an operation wrote or flushed.
class MemoryStore final : public KeyValueStore {
public:
    using Values = std::map<std::string, std::int32_t, std::less<>>;

    MemoryStore() = default;
    /// Starts with `values` already persisted, as if loaded from a file.
    explicit MemoryStore(Values values) : values_(values), persisted_(std::move(values)) {}

    void SetInt(std::string_view key, std::int32_t value) override {
        ++set_calls_;
        auto it = values_.find(key);
        if (it == values_.end()) {
            values_.emplace(std::string(key), value);
            dirty_ = true;
        } else if (it->second != value) {
            it->second = value;
            dirty_ = true;
        }
    }

    std::int32_t GetInt(std::string_view key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }

    bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

    void Flush() override {
        ++flush_calls_;
        if (!dirty_) return;
        persisted_ = values_;
        dirty_ = false;
        ++write_flushes_;
    }

    Values All() const override { return values_; }

    /// The values as a backend would hold them on disk after the last flush.
    const Values& Persisted() const { return persisted_; }
    /// Number of SetInt() calls, including ones that stored an equal value.
    int SetCalls() const { return set_calls_; }
    /// Number of Flush() calls, with or without changes.
    int FlushCalls() const { return flush_calls_; }
    /// Number of Flush() calls that had changes to persist.
    int WriteFlushes() const { return write_flushes_; }

private:
    Values values_;
    Values persisted_;
    bool dirty_ = false;
    int set_calls_ = 0;
    int flush_calls_ = 0;
    int write_flushes_ = 0;
};

}  // namespace platform
