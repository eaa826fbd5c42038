// The player's saved progress: gold, completed levels, high scores, best level.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kv_store.h"

/// The one place that forms the stored keys and reads and writes them, in
/// the running engine's key-value store (platform::services().store). Static
/// operations only; it caches nothing, so every read goes to the store. The
/// progress writes are followed by a flush of the store; the counters of
/// other screens ("MyLevel", "Ads") are written without one and reach the
/// disk with the next flush.
///
/// Keys in the store, all 32-bit integers: "THE_FIRST" (1 once the first-run
/// gold is granted), "Gold" (the gold balance), "LEVEL<n>" (n, level n was
/// completed), "HIGH<n>" (best score of level n), "BEST" (highest completed
/// level number), "MyLevel" (100 once the final level was completed), "Ads"
/// (match ends since the last rewarded video), "HELP_SEEN" (1 once the
/// player closed the rules card that opens before the first match).
class PrefsControll {
public:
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

    /// A completed level, saved whole in one flush (one transaction of the
    /// store): `level`'s best score raised to `score` as SaveHigh does, the
    /// highest completed level raised to `level` as SetBest does, and `level`
    /// marked completed as SaveLevel does. Three flushes would let a process
    /// killed between them keep a best score or best level of a level that is
    /// not marked completed.
    static void SaveWin(std::int32_t level, std::int32_t score);

    /// Stores `value` under "MyLevel" (100: the final level was completed),
    /// without a flush.
    static void SetMyLevel(std::int32_t value);
    /// The stored "MyLevel", 0 when absent.
    static std::int32_t GetMyLevel();
    /// Stores the end-of-match advert counter "Ads", without a flush.
    static void SetAds(std::int32_t count);
    /// The stored "Ads" counter, 0 when absent.
    static std::int32_t GetAds();
    /// Whether the player has closed the rules card of the first match: only
    /// a stored 1 counts, so an absent or damaged flag shows the card again.
    static bool HelpSeen();
    /// Stores "HELP_SEEN" = 1 and flushes.
    static void SetHelpSeen();
    /// Stores `value` under "score", without a flush. The advertising manager
    /// writes 0 there when it starts; nothing reads it back.
    static void SetScore(std::int32_t value);

private:
    static inline std::string LEVEL = "LEVEL";
    static inline std::string HIGH = "HIGH";
    static inline std::string GOLD = "Gold";
    static inline std::string BEST = "BEST";
    static inline std::string MYLEVEL = "MyLevel";
    static inline std::string ADS = "Ads";
    static inline std::string SCORE = "score";
    static inline std::string HELP_SEEN = "HELP_SEEN";

    static platform::KeyValueStore& Store();
};
