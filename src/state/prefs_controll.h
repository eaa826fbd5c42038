// The player's saved progress: gold, completed levels, high scores, best level.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kv_store.h"

/// Forms the progress keys and reads and writes them in the key-value store.
/// Static operations only; it caches nothing, so every read goes to the store
/// and every write is followed by a flush of the store.
///
/// Keys in the store, all 32-bit integers: "THE_FIRST" (1 once the first-run
/// gold is granted), "Gold" (the gold balance), "LEVEL<n>" (n, level n was
/// completed), "HIGH<n>" (best score of level n), "BEST" (highest completed
/// level number); written elsewhere without a flush: "MyLevel" (100 once the
/// final level was chosen), "Ads" (match ends since the last rewarded video),
/// "score" (0 at each start of the advertising manager).
class PrefsControll {
public:
    /// Sets the store every operation uses; call once at start-up. The store
    /// is borrowed and must outlive its use here; null returns to the built-in
    /// memory-only store.
    static void UseStore(platform::KeyValueStore* store);
    /// The store in use, never null.
    static platform::KeyValueStore& Store();

    /// Grants 5 gold on the first run, otherwise loads `GameData::Gold`.
    static void TheFirst();
    /// Stores the gold balance and flushes.
    static void SaveGold(std::int32_t gold);
    /// The stored gold balance, 0 when none is stored.
    static std::int32_t GetGold();
    /// Marks `level` completed (stores `level` under its level key), flushes.
    static void SaveLevel(std::int32_t level);
    /// Whether `level` was completed; level 0 counts as completed.
    static bool LevelSuccess(std::int32_t level);
    /// Keeps the larger of the stored and the given score; always flushes.
    static void SaveHigh(std::int32_t level, std::int32_t score);
    /// The best score of `level`, 0 when it was never stored.
    static std::int32_t GetHigh(std::int32_t level);
    /// Raises the highest completed level number; flushes only when raised.
    static void SetBest(std::int32_t best);
    /// The highest completed level number, 0 when none.
    static std::int32_t GetBest();

private:
    static inline std::string LEVEL = "LEVEL";
    static inline std::string HIGH = "HIGH";
    static inline std::string GOLD = "Gold";
    static inline std::string BEST = "BEST";

    static inline platform::KeyValueStore* store_ = nullptr;
};
