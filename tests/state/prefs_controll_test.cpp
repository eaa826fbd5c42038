// Tests of the saved-progress operations over an in-memory store.
#include "state/prefs_controll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "doubles/memory_services.h"
#include "engine/engine.h"
#include "state/game_data.h"

namespace {

using Values = platform::MemoryStore::Values;

/// The operations run against the store of a running (logic-only) engine.
class PrefsControllTest : public ::testing::Test {
protected:
    PrefsControllTest() {
        services_.log.SetQuiet(true);
        engine_ = std::make_unique<platform::Engine>(services_, nullptr);
    }
    void SetUp() override { Use(Values{}); }

    /// Starts over on a store that already holds `values` on disk.
    void Use(Values values) {
        // store_ is a reference, so this assigns into the store the engine already uses; the call
        // counters start again from zero too, which lets the tables below expect exact counts for
        // each case.
        store_ = platform::MemoryStore(std::move(values));
        // Gold is static and would outlive a test; -1 is a value none of the tests expects, so
        // reading 0 or 5 later proves it was assigned.
        GameData::Gold = -1;
    }

    // Declared first because the two references bind to its members and the engine is built on
    // them; members are destroyed in reverse order, so the engine goes before the services.
    platform::MemoryServices memory_;
    platform::MemoryStore& store_ = memory_.store;
    platform::Services& services_ = memory_.services;
    std::unique_ptr<platform::Engine> engine_;
};

TEST_F(PrefsControllTest, TheFirstOnFreshStoreGrantsFiveGoldInOneFlush) {
    PrefsControll::TheFirst();

    EXPECT_EQ(GameData::Gold, 5);
    const Values expected{{"Gold", 5}, {"THE_FIRST", 1}};
    // All() shows a set at once, Persisted() only what a flush has carried to storage.
    EXPECT_EQ(store_.All(), expected);
    // The flush made by SaveGold carries the marker too.
    EXPECT_EQ(store_.Persisted(), expected);
    EXPECT_EQ(store_.FlushCalls(), 1);
}

TEST_F(PrefsControllTest, TheFirstAgainLoadsGoldAndWritesNothing) {
    PrefsControll::TheFirst();
    const int sets = store_.SetCalls();
    const int flushes = store_.FlushCalls();
    // Spoils the value in memory, so the 5 below can only come from the store.
    GameData::Gold = 0;

    PrefsControll::TheFirst();

    EXPECT_EQ(GameData::Gold, 5);
    EXPECT_EQ(store_.SetCalls(), sets);
    EXPECT_EQ(store_.FlushCalls(), flushes);
}

TEST_F(PrefsControllTest, TheFirstDecidesByMarkerPresenceAlone) {
    struct Case {
        const char* name;
        Values stored;
        std::int32_t gold;
        Values after;
    };
    // The marker's value and the gold play no part: with 0 stored under THE_FIRST the 7 gold are
    // loaded, while 40 gold without a marker are overwritten by the starting 5. A marker alone
    // reads as 0 gold, and no Gold key is made.
    const Case cases[] = {
        {"marker without gold", {{"THE_FIRST", 1}}, 0, {{"THE_FIRST", 1}}},
        {"gold spent on boosters", {{"THE_FIRST", 1}, {"Gold", 2}}, 2, {{"THE_FIRST", 1}, {"Gold", 2}}},
        {"marker of value 0 still counts", {{"THE_FIRST", 0}, {"Gold", 7}}, 7, {{"THE_FIRST", 0}, {"Gold", 7}}},
        {"gold without marker is granted again", {{"Gold", 40}}, 5, {{"THE_FIRST", 1}, {"Gold", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.stored);

        PrefsControll::TheFirst();

        EXPECT_EQ(GameData::Gold, c.gold);
        EXPECT_EQ(store_.Persisted(), c.after);
        const bool writes = c.after != c.stored;
        EXPECT_EQ(store_.SetCalls() > 0, writes);
        EXPECT_EQ(store_.FlushCalls() > 0, writes);
    }
}

TEST_F(PrefsControllTest, KeysAreFormedExactly) {
    PrefsControll::SaveGold(9);
    PrefsControll::SaveLevel(7);
    PrefsControll::SaveLevel(12);
    PrefsControll::SaveHigh(7, 300);
    PrefsControll::SetBest(12);

    // The level number follows the prefix with no separator or padding, and a LEVEL key stores its
    // own number. Existing saves are found by these exact names, so changing one loses the
    // progress kept under it.
    const Values expected{{"BEST", 12}, {"Gold", 9}, {"HIGH7", 300}, {"LEVEL12", 12}, {"LEVEL7", 7}};
    EXPECT_EQ(store_.Persisted(), expected);
    EXPECT_EQ(PrefsControll::GetGold(), 9);
    EXPECT_EQ(PrefsControll::GetHigh(7), 300);
    EXPECT_EQ(PrefsControll::GetBest(), 12);
}

TEST_F(PrefsControllTest, LevelSuccessCountsKeyPresenceOnly) {
    // Level 0 counts as completed on an empty store, without a LEVEL0 key.
    EXPECT_TRUE(PrefsControll::LevelSuccess(0));
    EXPECT_FALSE(PrefsControll::LevelSuccess(1));

    PrefsControll::SaveLevel(10);
    EXPECT_FALSE(PrefsControll::LevelSuccess(1)) << "LEVEL10 must not open level 1";
    EXPECT_TRUE(PrefsControll::LevelSuccess(10));

    PrefsControll::SaveLevel(1);
    EXPECT_TRUE(PrefsControll::LevelSuccess(1));
    EXPECT_EQ(store_.Persisted().at("LEVEL1"), 1);

    // Values that do not match the level, 0 under LEVEL4 and 99 under LEVEL5, count all the same.
    Use({{"LEVEL4", 0}, {"LEVEL5", 99}, {"LEVEL0", 0}});
    EXPECT_TRUE(PrefsControll::LevelSuccess(4));
    EXPECT_TRUE(PrefsControll::LevelSuccess(5));
    EXPECT_TRUE(PrefsControll::LevelSuccess(0));
    EXPECT_FALSE(PrefsControll::LevelSuccess(6));
}

TEST_F(PrefsControllTest, SaveLevelWritesAndFlushesEveryTime) {
    PrefsControll::SaveLevel(5);
    PrefsControll::SaveLevel(5);

    EXPECT_EQ(store_.SetCalls(), 2);
    EXPECT_EQ(store_.FlushCalls(), 2);
    EXPECT_EQ(store_.Persisted().at("LEVEL5"), 5);
}

TEST_F(PrefsControllTest, SaveHighKeepsTheMaximumAndAlwaysFlushes) {
    struct Case {
        std::int32_t score;
        std::int32_t kept;
        bool writes;
    };
    // An equal score is not a new maximum: with 800 stored, 800 writes nothing and 801 is the
    // first that does.
    const Case cases[] = {{500, 800, false}, {800, 800, false}, {801, 801, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score));
        Use({{"HIGH3", 800}});

        PrefsControll::SaveHigh(3, c.score);

        EXPECT_EQ(PrefsControll::GetHigh(3), c.kept);
        EXPECT_EQ(store_.Persisted().at("HIGH3"), c.kept);
        EXPECT_EQ(store_.SetCalls(), c.writes ? 1 : 0);
        // The flush comes even when the score is not written, and it carries along keys set
        // earlier without one.
        EXPECT_EQ(store_.FlushCalls(), 1);
    }
}

TEST_F(PrefsControllTest, SaveHighOnAbsentKeyStoresAnyScore) {
    // An absent key is not compared as 0: a first score of 0 or below is kept.
    PrefsControll::SaveHigh(2, 0);
    PrefsControll::SaveHigh(4, -5);

    EXPECT_EQ(store_.Persisted(), (Values{{"HIGH2", 0}, {"HIGH4", -5}}));
    EXPECT_EQ(PrefsControll::GetHigh(4), -5);

    // -9 is below the stored -5, so once a key exists the maximum rule holds for negative scores
    // too.
    PrefsControll::SaveHigh(4, -9);
    EXPECT_EQ(PrefsControll::GetHigh(4), -5);
}

TEST_F(PrefsControllTest, SetBestRaisesOnlyAndFlushesOnlyWhenRaised) {
    struct Case {
        std::int32_t best;
        std::int32_t kept;
        bool flushes;
    };
    const Case cases[] = {{4, 9, false}, {9, 9, false}, {10, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("best " + std::to_string(c.best));
        Use({{"BEST", 9}});

        PrefsControll::SetBest(c.best);

        EXPECT_EQ(PrefsControll::GetBest(), c.kept);
        EXPECT_EQ(store_.Persisted().at("BEST"), c.kept);
        EXPECT_EQ(store_.SetCalls(), c.flushes ? 1 : 0);
        // Unlike in SaveHigh, a best that is not raised causes no flush, so other pending keys
        // stay unsaved.
        EXPECT_EQ(store_.FlushCalls(), c.flushes ? 1 : 0);
    }
}

TEST_F(PrefsControllTest, SetBestOnFreshStoreStoresEvenZero) {
    PrefsControll::SetBest(0);

    // GetBest would read 0 with or without the key, so the test looks at the stored map itself.
    EXPECT_EQ(store_.Persisted(), (Values{{"BEST", 0}}));
    EXPECT_EQ(store_.FlushCalls(), 1);
}

// A win is saved in one flush: a kill can keep all of it or none of it, never
// a best score or best level of a level that is not marked completed. The
// maxima are kept as SaveHigh and SetBest keep them.
TEST_F(PrefsControllTest, SaveWinKeepsAWholeWinInOneFlush) {
    // A replay of level 3 with 500 leaves all three keys as they were, and 801 raises only HIGH3;
    // a first win of level 10 with score 0 still writes HIGH10. MyLevel passes through untouched.
    const struct {
        Values before;
        std::int32_t level, score;
        Values after;
    } cases[] = {
        {{}, 1, 500, {{"BEST", 1}, {"HIGH1", 500}, {"LEVEL1", 1}}},
        {{{"BEST", 9}, {"HIGH3", 800}, {"LEVEL3", 3}}, 3, 500, {{"BEST", 9}, {"HIGH3", 800}, {"LEVEL3", 3}}},
        {{{"BEST", 9}, {"HIGH3", 800}, {"LEVEL3", 3}}, 3, 801, {{"BEST", 9}, {"HIGH3", 801}, {"LEVEL3", 3}}},
        {{{"BEST", 9}, {"MyLevel", 100}}, 10, 0, {{"BEST", 10}, {"HIGH10", 0}, {"LEVEL10", 10}, {"MyLevel", 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", score " + std::to_string(c.score));
        Use(c.before);
        PrefsControll::SaveWin(c.level, c.score);
        EXPECT_EQ(store_.FlushCalls(), 1);
        EXPECT_EQ(store_.Persisted(), c.after);
    }
}

TEST_F(PrefsControllTest, FreshStoreReadsZero) {
    EXPECT_EQ(PrefsControll::GetGold(), 0);
    EXPECT_EQ(PrefsControll::GetHigh(1), 0);
    EXPECT_EQ(PrefsControll::GetHigh(99), 0);
    EXPECT_EQ(PrefsControll::GetBest(), 0);
    EXPECT_TRUE(store_.All().empty()) << "reads must not create keys";
    EXPECT_EQ(store_.FlushCalls(), 0);
}

TEST_F(PrefsControllTest, ReadsGoToTheStoreEveryTime) {
    PrefsControll::SaveGold(5);
    store_.SetInt("Gold", 42);
    store_.SetInt("HIGH1", 1000);
    store_.SetInt("BEST", 3);

    // The values changed behind PrefsControll's back are returned; a cached gold would still be 5.
    EXPECT_EQ(PrefsControll::GetGold(), 42);
    EXPECT_EQ(PrefsControll::GetHigh(1), 1000);
    EXPECT_EQ(PrefsControll::GetBest(), 3);
}

TEST_F(PrefsControllTest, CountersOfOtherScreensReadZeroWhenAbsentAndWriteWithoutFlush) {
    EXPECT_EQ(PrefsControll::GetMyLevel(), 0);
    EXPECT_EQ(PrefsControll::GetAds(), 0);

    PrefsControll::SetMyLevel(100);
    PrefsControll::SetAds(2);

    EXPECT_EQ(PrefsControll::GetMyLevel(), 100);
    EXPECT_EQ(PrefsControll::GetAds(), 2);
    EXPECT_EQ(store_.All(), (Values{{"Ads", 2}, {"MyLevel", 100}}));
    EXPECT_EQ(store_.FlushCalls(), 0);
}

TEST_F(PrefsControllTest, KeysWrittenWithoutFlushReachStorageWithTheNextFlush) {
    PrefsControll::SetMyLevel(100);
    PrefsControll::SetAds(2);
    store_.SetInt("score", 0);
    EXPECT_TRUE(store_.Persisted().empty());

    Use({{"BEST", 9}});
    PrefsControll::SetAds(1);
    PrefsControll::SetBest(4);  // no flush: nothing persisted yet
    EXPECT_EQ(store_.Persisted().count("Ads"), 0u);

    // 10 is a first score for level 3; its flush saves the whole store, the waiting Ads included.
    PrefsControll::SaveHigh(3, 10);
    EXPECT_EQ(store_.Persisted().at("Ads"), 1);
}

TEST_F(PrefsControllTest, ResultsPanelFramesFlushTwicePerFrameAndWriteOnce) {
    // The completed results panel calls these three at every frame step.
    constexpr int kFrames = 60;
    for (int frame = 0; frame < kFrames; ++frame) {
        PrefsControll::SaveHigh(6, 1250);
        PrefsControll::SetBest(6);
        PrefsControll::SaveLevel(6);
    }

    // SaveHigh and SaveLevel flush in each of the 60 frames, SetBest only in the first, when BEST
    // is new: 60 + 60 + 1 = 121.
    EXPECT_EQ(store_.FlushCalls(), 2 * kFrames + 1);
    // Each call adds its key in the first frame, making three flushes with something to write;
    // later on SaveLevel sets the same 6 again, which does not count as a change.
    EXPECT_EQ(store_.WriteFlushes(), 3) << "only the first frame changes anything";
    EXPECT_EQ(store_.Persisted(), (Values{{"BEST", 6}, {"HIGH6", 1250}, {"LEVEL6", 6}}));
}

}  // namespace
