// The saved-progress operations over the key-value store.
#include "state/prefs_controll.h"

#include "engine/services.h"
#include "state/game_data.h"

// The pointer is dereferenced unchecked, so the engine's services must have their store set before
// any operation here runs.
platform::KeyValueStore& PrefsControll::Store() { return *platform::services().store; }

void PrefsControll::TheFirst() {
    platform::KeyValueStore& store = Store();
    // The marker decides, not the balance, so a player who has spent down to 0 gold is not granted
    // 5 again.
    if (!store.HasKey("THE_FIRST")) {
        // Set before SaveGold because that call's flush carries both values; set after it, the
        // marker would wait for a later flush, and a kill before then would reset the balance to 5
        // on the next start.
        store.SetInt("THE_FIRST", 1);
        GameData::Gold = 5;
        SaveGold(5);
    } else {
        GameData::Gold = GetGold();
    }
}

void PrefsControll::SaveGold(std::int32_t gold) {
    platform::KeyValueStore& store = Store();
    store.SetInt(GOLD, gold);
    store.Flush();
}

std::int32_t PrefsControll::GetGold() { return Store().GetInt(GOLD); }

void PrefsControll::SaveLevel(std::int32_t level) {
    platform::KeyValueStore& store = Store();
    store.SetInt(LEVEL + std::to_string(level), level);
    store.Flush();
}

bool PrefsControll::LevelSuccess(std::int32_t level) {
    // Only the key's presence counts, not its value; level 0 passes with no key stored.
    return Store().HasKey(LEVEL + std::to_string(level)) || level == 0;
}

void PrefsControll::SaveHigh(std::int32_t level, std::int32_t score) {
    platform::KeyValueStore& store = Store();
    const std::string key = HIGH + std::to_string(level);
    // An absent score reads as 0, so without the HasKey test a first score of 0 would never be
    // stored.
    if (!store.HasKey(key) || store.GetInt(key) < score) store.SetInt(key, score);
    store.Flush();
}

std::int32_t PrefsControll::GetHigh(std::int32_t level) { return Store().GetInt(HIGH + std::to_string(level)); }

void PrefsControll::SetBest(std::int32_t best) {
    platform::KeyValueStore& store = Store();
    // With 8 stored, 8 or 5 returns here and 9 goes on to be written.
    if (store.HasKey(BEST) && store.GetInt(BEST) >= best) return;
    store.SetInt(BEST, best);
    store.Flush();
}

std::int32_t PrefsControll::GetBest() {
    platform::KeyValueStore& store = Store();
    return store.HasKey(BEST) ? store.GetInt(BEST) : 0;
}

void PrefsControll::SaveWin(std::int32_t level, std::int32_t score) {
    platform::KeyValueStore& store = Store();
    const std::string high = HIGH + std::to_string(level);
    if (!store.HasKey(high) || store.GetInt(high) < score) store.SetInt(high, score);
    // Replaying level 3 with 8 stored leaves 8, while the level key below is still written.
    if (!store.HasKey(BEST) || store.GetInt(BEST) < level) store.SetInt(BEST, level);
    store.SetInt(LEVEL + std::to_string(level), level);
    store.Flush();
}

void PrefsControll::SetMyLevel(std::int32_t value) { Store().SetInt(MYLEVEL, value); }

std::int32_t PrefsControll::GetMyLevel() { return Store().GetInt(MYLEVEL); }

void PrefsControll::SetAds(std::int32_t count) { Store().SetInt(ADS, count); }

std::int32_t PrefsControll::GetAds() { return Store().GetInt(ADS); }

void PrefsControll::SetScore(std::int32_t value) { Store().SetInt(SCORE, value); }

bool PrefsControll::HelpSeen() { return Store().GetInt(HELP_SEEN) == 1; }

void PrefsControll::SetHelpSeen() {
    platform::KeyValueStore& store = Store();
    // No operation here writes another value, so the flag stays set once stored.
    store.SetInt(HELP_SEEN, 1);
    store.Flush();
}
