// The persistent key-value store of 32-bit integers by text key.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {

/// Integers by text key, held in memory and written through on Flush().
/// Set() changes memory only; Flush() persists every changed key at once, and
/// a Flush() with nothing changed does no I/O at all. The store never throws:
/// backends log their faults and keep the values in memory.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    /// Sets `key` to `value` in memory; persisted by the next Flush().
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    /// The value of `key`, or 0 when the key is absent.
    virtual std::int32_t GetInt(std::string_view key) const = 0;
    /// Whether `key` has ever been set (and not lost with a corrupt file).
    virtual bool HasKey(std::string_view key) const = 0;
    /// Writes every key changed since the last flush, in one transaction.
    virtual void Flush() = 0;
    /// Every key with its current value, sorted by key (for state dumps).
    virtual std::map<std::string, std::int32_t, std::less<>> All() const = 0;
};

}  // namespace platform
