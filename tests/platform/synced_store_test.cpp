// The store that copies its folder after each flush: one copy per written
// flush, never two at once, failures logged once and retried, nothing lost.
#include <gtest/gtest.h>

#include <deque>

#include "doubles/memory_store.h"
#include "platform/synced_store.h"

namespace {

using platform::FolderSync;

/// A copy that finishes when the test says so.
class FakeSync final : public FolderSync {
public:
    void Start() override {
        ASSERT_FALSE(running) << "a copy started while one was running";
        running = true;
        ++starts;
    }
    State Poll(std::string& error) override {
        if (!running || outcomes.empty()) return State::Running;
        const State s = outcomes.front();
        outcomes.pop_front();
        running = false;
        if (s == State::Failed) error = "QuotaExceededError";
        return s;
    }
    bool running = false;
    int starts = 0;
    std::deque<State> outcomes;  // what the running copy ends with, once polled
};

struct SyncedStoreTest : ::testing::Test {
    platform::MemoryStore inner;
    FakeSync sync;
    platform::Log log;
    platform::SyncedStore store{inner, sync, log, 2.0f};
    SyncedStoreTest() { log.SetKeepLines(true), log.SetQuiet(true); }
};

TEST_F(SyncedStoreTest, OneCopyPerWrittenFlushAndNeverTwoAtOnce) {
    store.Flush();
    store.Advance(1.0f / 60);
    EXPECT_EQ(sync.starts, 0) << "nothing changed, nothing copied";

    store.SetInt("Gold", 50);
    store.Flush();
    EXPECT_EQ(sync.starts, 1) << "the copy starts with the flush";
    EXPECT_EQ(inner.GetInt("Gold"), 50);

    // Two more flushes while the copy runs ask for one copy after it.
    store.SetInt("Gold", 60);
    store.Flush();
    store.SetInt("Level", 2);
    store.Flush();
    store.Advance(1.0f / 60);
    EXPECT_EQ(sync.starts, 1);
    sync.outcomes.push_back(FolderSync::State::Succeeded);
    store.Advance(1.0f / 60);
    EXPECT_EQ(sync.starts, 2) << "the flushes during the copy get one copy of their own";
    sync.outcomes.push_back(FolderSync::State::Succeeded);
    store.Advance(1.0f / 60);
    store.Advance(1.0f / 60);
    EXPECT_EQ(sync.starts, 2);
    EXPECT_FALSE(store.pending());
    EXPECT_EQ(store.synced(), 2u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SyncedStoreTest, FailedCopyIsLoggedOnceAndRetriedUntilItSucceeds) {
    store.SetInt("Gold", 50);
    store.Flush();
    for (int i = 0; i < 3; ++i) sync.outcomes.push_back(FolderSync::State::Failed);
    sync.outcomes.push_back(FolderSync::State::Succeeded);

    store.Advance(0.1f);  // the first copy fails
    EXPECT_EQ(sync.starts, 1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("QuotaExceededError"), std::string::npos) << log.Lines()[0];
    EXPECT_TRUE(store.pending());

    store.Advance(1.0f);
    EXPECT_EQ(sync.starts, 1) << "no retry before 2 s";
    store.Advance(1.1f);
    EXPECT_EQ(sync.starts, 2) << "retried after 2 s";

    for (int i = 0; i < 7; ++i) store.Advance(1.0f);  // two more failures, 2 s apart, then success
    EXPECT_EQ(sync.starts, 4);
    EXPECT_FALSE(store.pending());
    ASSERT_EQ(log.Lines().size(), 2u) << "repeated failures are logged once";
    EXPECT_NE(log.Lines()[1].find("again"), std::string::npos) << log.Lines()[1];
    EXPECT_EQ(store.GetInt("Gold"), 50) << "nothing is lost while the copy fails";
}

}  // namespace
