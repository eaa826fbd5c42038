// Timed routines: waits in scaled time, to the end of the frame and for
// background operations, and how they end with their owner.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "doubles/fake_http.h"
#include "engine/routine_scheduler.h"
#include "engine_fixture.h"

namespace platform::test {
namespace {

/// Sets a flag when the routine frame holding it is destroyed.
class FrameGuard {
public:
    // The flag belongs to the test and must outlive the routine frame, since the destructor writes
    // to it.
    explicit FrameGuard(bool* released) : released_(released) {}
    ~FrameGuard() { *released_ = true; }
    // A copy would set the flag when it died, while the frame was still alive.
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;

private:
    bool* released_;
};

/// Destroys an object when the routine frame holding it is destroyed.
class DestroyOnRelease {
public:
    // Keeps an ObjectRef, not the bare pointer, because the object may be destroyed by something
    // else before the frame is released.
    DestroyOnRelease(Scene* scene, SceneObject* object) : scene_(scene), object_(object) {}
    // Runs while the scheduler is releasing a frame, so this Destroy can re-enter it and release
    // further frames.
    ~DestroyOnRelease() { scene_->Destroy(object_.get()); }
    DestroyOnRelease(const DestroyOnRelease&) = delete;
    DestroyOnRelease& operator=(const DestroyOnRelease&) = delete;

private:
    Scene* scene_;
    ObjectRef object_;
};

/// Writes the frame count at which the wait ended.
Routine WaitThenMark(float seconds, const FrameClock* time, std::int64_t* resumedAt) {
    // The clock and result are passed as pointers. A routine's frame keeps copies of its
    // parameters, but what they point to must live until the routine ends.
    co_await WaitSeconds(seconds);
    *resumedAt = static_cast<std::int64_t>(time->frameCount());
}

// Tells two endings apart: released is set whether the routine finishes or is cut off, while
// resumed goes up only if the wait ran out.
Routine WaitWithGuard(float seconds, bool* released, int* resumed) {
    FrameGuard guard(released);
    co_await WaitSeconds(seconds);
    ++*resumed;
}

Routine EndOfFrameMarks(std::vector<std::string>* calls, int times) {
    for (int i = 0; i < times; ++i) {
        co_await WaitEndOfFrame();
        calls->push_back("end of frame");
    }
}

/// Waits, then destroys `victim` (which may be its own object).
Routine WaitThenDestroy(float seconds, Scene* scene, SceneObject* victim, std::vector<std::string>* calls,
                        std::string label) {
    co_await WaitSeconds(seconds);
    calls->push_back(label + " resumed");
    scene->Destroy(victim);
}

// The end-of-frame twin of WaitThenDestroy, for the other list of waiting routines.
Routine WaitEndThenDestroy(Scene* scene, SceneObject* victim, std::vector<std::string>* calls, std::string label) {
    co_await WaitEndOfFrame();
    calls->push_back(label + " resumed");
    scene->Destroy(victim);
}

/// Destroys its own object half way, touches its component, and waits again.
Routine DestroySelfMidRun(Host* self, bool* released, std::vector<std::string>* calls) {
    FrameGuard guard(released);
    co_await WaitSeconds(0);
    // The routine is still running in the frame that its owner's destruction would release. The
    // frame, and the component it uses on the next line, must therefore last until the routine
    // suspends again.
    self->scene().Destroy(&self->object());
    calls->push_back("after destroy, on " + self->object().name);
    co_await WaitSeconds(0);
    calls->push_back("never");
}

// The wait is there just to keep the local alive. The cleanup runs when the frame goes, by
// whichever way it ends.
Routine HoldCleanup(Scene* scene, SceneObject* next) {
    DestroyOnRelease cleanup(scene, next);
    co_await WaitSeconds(1);
}

// Has no end of its own, so its frame is released only by ending its owner's routines.
Routine CountForever(int* count) {
    for (;;) {
        co_await WaitSeconds(0);
        ++*count;
    }
}

// An operation with no work behind it; the test flips the flag to finish it at a chosen frame.
class FakeOperation final : public AsyncOperation {
public:
    bool IsDone() const override { return done; }
    bool done = false;
};

Routine WaitForOperation(std::shared_ptr<AsyncOperation> op, const FrameClock* time, std::int64_t* resumedAt) {
    // Moves the routine's share of the operation into the wait, so that the operation can be freed
    // as soon as the wait is over.
    co_await WaitFor(std::move(op));
    *resumedAt = static_cast<std::int64_t>(time->frameCount());
}

Routine StartsAnother(Host* self, const FrameClock* time, std::int64_t* innerResumedAt, int* outerDone) {
    co_await WaitSeconds(0);
    // The inner routine runs up to its own wait inside this call, while the scheduler is resuming
    // the outer one.
    self->StartRoutine(WaitThenMark(0, time, innerResumedAt));
    ++*outerDone;
}

Routine StopsItself(Host* self, int* reached) {
    co_await WaitSeconds(0);
    self->StopAllRoutines();
    ++*reached;  // runs on to its next wait, then ends
    co_await WaitSeconds(0);
    ++*reached;
}

class RoutineTest : public EngineTest {
protected:
    // Creates an object with a single Host on it, a component that serves here just to own
    // routines.
    Host& NewHost(const char* name = "host", SceneObject* parent = nullptr) {
        return scene().CreateObject(name, parent).AddComponent<Host>();
    }
    // The number of suspended routines; zero shows that nothing was left behind in the scheduler.
    std::size_t Waiting() { return scene().routines().waitingCount(); }
};

// --- waiting in scaled time ------------------------------------------------------

struct WaitCase {
    float seconds;
    float timeScale;
    // Counted from the frame after the start: 1 means the very next frame.
    int framesUntilResumed;
    // Found by GoogleTest when it prints the parameter, so a failure names the delay and scale.
    friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.seconds << " s at time scale " << c.timeScale; }
};

class WaitSecondsTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

// Brackets the moment from both sides: one frame short of the expected count the routine must
// still be waiting, and one frame later it must have resumed.
TEST_P(WaitSecondsTest, ResumesAfterTheScaledDelay) {
    const WaitCase c = GetParam();
    services.time.SetTimeScale(c.timeScale);
    // Counts start at 0, and between frames the clock keeps the last frame's count. After this
    // step startFrame is 0 and the next frame is 1. Without it the first frame would also be 0,
    // and the sum below would be one too high.
    Step();  // the routine starts between frames
    Host& host = NewHost();
    std::int64_t resumedAt = -1;
    const auto startFrame = static_cast<std::int64_t>(services.time.frameCount());
    host.StartRoutine(WaitThenMark(c.seconds, &services.time, &resumedAt));
    Step(c.framesUntilResumed - 1);
    EXPECT_EQ(resumedAt, -1) << "resumed early";
    Step();
    EXPECT_EQ(resumedAt, startFrame + c.framesUntilResumed);
    EXPECT_EQ(Waiting(), 0u);
}

// A frame is 1/60 s, so 0.5 s takes 30 frames, 60 at half speed. Zero and negative waits take one
// frame, even at time scale 0. 0.15 and 1.45 have no exact binary form, so added-up rounding
// errors must not push them a frame past 9 and 87.
INSTANTIATE_TEST_SUITE_P(Delays, WaitSecondsTest,
                         ::testing::Values(WaitCase{0, 1, 1}, WaitCase{-1, 1, 1}, WaitCase{0, 0, 1},
                                           WaitCase{0.5f, 1, 30}, WaitCase{0.5f, 0.5f, 60}, WaitCase{1.0f, 2, 30},
                                           WaitCase{0.15f, 1, 9}, WaitCase{1.45f, 1, 87}));

// The 100 stopped frames are numbered 0 to 99 and add nothing to the wait. 0.1 s then takes the
// six frames 100 to 105.
TEST_F(RoutineTest, ZeroTimeScaleHoldsTimedWaits) {
    services.time.SetTimeScale(0);
    std::int64_t resumedAt = -1;
    NewHost().StartRoutine(WaitThenMark(0.1f, &services.time, &resumedAt));
    Step(100);
    EXPECT_EQ(resumedAt, -1);
    services.time.SetTimeScale(1);
    Step(6);
    EXPECT_EQ(resumedAt, 105);
}

TEST_F(RoutineTest, ZeroSecondWaitStartedInUpdateResumesNextFrameNotTheSame) {
    std::int64_t resumedAt = -1;
    Probe& p = AddProbe(scene().CreateObject("o"), "p");
    p.onUpdate = [&](Probe& self) {
        // Starts the routine in the update of frame 3, which is the last of the four frames
        // stepped below.
        if (services.time.frameCount() == 3) self.StartRoutine(WaitThenMark(0, &services.time, &resumedAt));
    };
    Step(4);
    EXPECT_EQ(resumedAt, -1);
    Step();
    EXPECT_EQ(resumedAt, 4);
}

TEST_F(RoutineTest, ZeroSecondWaitStartedWhileTheFirstScreenLoadsResumesInTheFirstFrame) {
    std::int64_t resumedAt = -1;
    services.screens.Register("First", [&](Scene& s) {
        // The screen is built before a frame has run, so this routine starts from OnCreate during
        // loading and its zero wait ends in frame 0.
        AddProbe(s.CreateObject("o"), "p").onCreate = [&](Probe& self) {
            self.StartRoutine(WaitThenMark(0, &services.time, &resumedAt));
        };
    });
    engine->LoadFirstScreen("First");
    Step();
    EXPECT_EQ(resumedAt, 0);
}

TEST_F(RoutineTest, RoutineRunsAtOnceUpToItsFirstWait) {
    Step();
    int count = 0;
    NewHost().StartRoutine(CountForever(&count));
    // The body has reached its first wait, as the waiting count shows, but nothing past it has
    // run.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Waiting(), 1u);
    Step(5);
    EXPECT_EQ(count, 5);  // one resume per frame, never two
}

// After frame 0, the outer routine resumes in frame 1 and starts the inner one, whose zero wait
// must not end in that same pass; it ends in frame 2.
TEST_F(RoutineTest, RoutineStartedByARoutineWaitsForTheNextFrame) {
    Step();
    Host& host = NewHost();
    std::int64_t inner = -1;
    int outerDone = 0;
    host.StartRoutine(StartsAnother(&host, &services.time, &inner, &outerDone));
    Step();
    EXPECT_EQ(outerDone, 1);
    EXPECT_EQ(inner, -1);
    Step();
    EXPECT_EQ(inner, 2);
}

TEST_F(RoutineTest, NinetyRoutinesAtOnceEachResumeOnTime) {
    Step();
    Host& host = NewHost();
    // Sized up front, because the routines keep pointers to its elements.
    std::vector<std::int64_t> resumedAt(90, -1);
    // Half a frame off the frame boundaries, so that rounding cannot matter.
    for (int i = 0; i < 90; ++i) host.StartRoutine(WaitThenMark((i - 0.5f) * kFrame, &services.time, &resumedAt[i]));
    EXPECT_EQ(Waiting(), 90u);
    Step(90);
    // Routine 10 waits 9.5 frames and resumes in frame 10. Routine 0 has a negative wait, which
    // still takes one frame, hence the lower bound of 1.
    for (int i = 0; i < 90; ++i) EXPECT_EQ(resumedAt[i], std::max(i, 1)) << "routine " << i;
    EXPECT_EQ(Waiting(), 0u);
}

TEST_F(RoutineTest, OneRoutinePerFrameNeverPilesUp) {
    std::vector<std::int64_t> marks;
    // Needed for more than speed: waiting routines hold pointers into the vector, and the 600
    // pushes below must not move it.
    marks.reserve(600);
    AddProbe(scene().CreateObject("board"), "board").onUpdate = [&](Probe& self) {
        marks.push_back(-1);
        self.StartRoutine(WaitThenMark(0.15f, &services.time, &marks.back()));
    };
    Step(600);
    EXPECT_LE(Waiting(), 10u);
    // A wait started in frame i ends in frame i + 9. The last ten entries are left out, since the
    // newest waits are still open when the steps stop.
    for (std::size_t i = 0; i + 10 < marks.size(); ++i) EXPECT_EQ(marks[i], static_cast<std::int64_t>(i) + 9);
}

// --- the end of the frame ------------------------------------------------------------

TEST_F(RoutineTest, EndOfFrameResumesAfterDrawingAndBeforeTheFrameHook) {
    UseRecordingRenderer();
    engine->afterFrame = [this] { calls.push_back("after frame"); };
    // Two marks over three frames: the third frame shows that a finished routine adds nothing
    // more.
    NewHost().StartRoutine(EndOfFrameMarks(&calls, 2));
    Step(3);
    EXPECT_EQ(Take(), (Calls{"draw", "end of frame", "after frame", "draw", "end of frame", "after frame", "draw",
                             "after frame"}));
}

// The routine is started from OnStart, before the drawing, so the end of that same frame is still
// ahead of it.
TEST_F(RoutineTest, EndOfFrameWaitStartedInUpdateResumesInThatFrame) {
    UseRecordingRenderer();
    AddProbe(scene().CreateObject("o"), "p").onStart = [this](Probe& self) {
        self.StartRoutine(EndOfFrameMarks(&calls, 1));
    };
    Take();
    Step();
    EXPECT_EQ(Take(), (Calls{"p.start", "p.update", "draw", "end of frame"}));
}

// --- ending with the owner ---------------------------------------------------------------

TEST_F(RoutineTest, DestroyingTheOwnerWhileWaitingReleasesTheFrameAtOnce) {
    Host& host = NewHost();
    bool released = false;
    int resumed = 0;
    host.StartRoutine(WaitWithGuard(0.1f, &released, &resumed));
    // Stops well inside the wait of six frames, so the routine is suspended when its owner goes.
    Step(2);
    scene().Destroy(&host.object());
    // Checked before the next step: the frame is released inside Destroy, not at some later pass.
    EXPECT_TRUE(released);
    EXPECT_EQ(Waiting(), 0u);
    Step(10);
    EXPECT_EQ(resumed, 0);
}

// The routine belongs to a component on the child, so ending it depends on Destroy reaching down
// the hierarchy.
TEST_F(RoutineTest, DestroyingTheParentEndsTheChildsRoutines) {
    SceneObject& parent = scene().CreateObject("parent");
    bool released = false;
    int resumed = 0;
    NewHost("child", &parent).StartRoutine(WaitWithGuard(0.1f, &released, &resumed));
    scene().Destroy(&parent);
    EXPECT_TRUE(released);
    Step(10);
    EXPECT_EQ(resumed, 0);
}

struct VictimCase {
    const char* name;
    // Chooses which list the two routines wait in: end of frame when true, timed waits when false.
    bool endOfFrame;
    bool sameOwner;  // the victim's routine belongs to the killer's own object
    friend void PrintTo(const VictimCase& c, std::ostream* os) { *os << c.name; }
};

class DestroyInResumeListTest : public RoutineTest, public ::testing::WithParamInterface<VictimCase> {};

// Two routines resume in the same list; the first destroys the owner of the
// second, which must then end without resuming.
TEST_P(DestroyInResumeListTest, LaterRoutineOfADestroyedOwnerDoesNotResume) {
    const VictimCase c = GetParam();
    Host& killer = NewHost("killer");
    // With the same owner, the killer's Destroy hits its own object too, so the running routine
    // and the one behind it lose their owner together.
    Host& victim = c.sameOwner ? killer.object().AddComponent<Host>() : NewHost("victim");
    Step();
    bool released = false;
    if (c.endOfFrame) {
        killer.StartRoutine(WaitEndThenDestroy(&scene(), &victim.object(), &calls, "killer"));
        victim.StartRoutine(EndOfFrameMarks(&calls, 5));
    } else {
        // Started before the victim's routines with the same delay, so it is the first of them to
        // resume in the frame they fall due.
        killer.StartRoutine(WaitThenDestroy(0.1f, &scene(), &victim.object(), &calls, "killer"));
        int resumed = 0;
        victim.StartRoutine(WaitWithGuard(0.1f, &released, &resumed));
        // More routines behind the killer in the list. If one resumed it would log "v resumed" and
        // destroy the killer's object.
        for (int i = 0; i < 3; ++i) victim.StartRoutine(WaitThenDestroy(0.1f, &scene(), &killer.object(), &calls, "v"));
    }
    Step(10);
    EXPECT_EQ(Take(), (Calls{"killer resumed"}));
    // The end-of-frame branch uses no guard, so released stays false there.
    if (!c.endOfFrame) {
        EXPECT_TRUE(released);
    }
    EXPECT_EQ(Waiting(), 0u);
    // Has no check after it: it makes sure that frames still run once the owners are gone.
    Step(3);
}

INSTANTIATE_TEST_SUITE_P(Lists, DestroyInResumeListTest,
                         ::testing::Values(VictimCase{"timed", false, false}, VictimCase{"timedSameOwner", false, true},
                                           VictimCase{"endOfFrame", true, false},
                                           VictimCase{"endOfFrameSameOwner", true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(RoutineTest, RoutineThatDestroysItsOwnObjectEndsAtItsNextWait) {
    Step();
    Host& host = NewHost("self");
    bool released = false;
    host.StartRoutine(DestroySelfMidRun(&host, &released, &calls));
    Step();
    // The name was read after the destroy, so the component and its object were still usable in
    // the rest of that run.
    EXPECT_EQ(Take(), (Calls{"after destroy, on self"}));
    // Already true after the same step: the second wait released the frame at once and did not
    // queue it.
    EXPECT_TRUE(released);
    Step(3);
    EXPECT_EQ(Take(), Calls{});
    EXPECT_EQ(scene().objectCount(), 0u);
}

// StopAllRoutines is called by one of the routines it stops. That one cannot be released while it
// is running, so it goes on to its next wait, and reached is 1, not 2.
TEST_F(RoutineTest, RoutineThatStopsItsOwnRoutinesEndsAtItsNextWait) {
    Host& host = NewHost();
    int reached = 0;
    host.StartRoutine(StopsItself(&host, &reached));
    Step(5);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(Waiting(), 0u);
}

// A routine frame released by a destroy may hold locals whose destructors
// destroy more objects; the scheduler must survive being re-entered.
TEST_F(RoutineTest, ReleasingAFrameMayDestroyOtherRoutinesOwners) {
    constexpr int kHosts = 6;
    std::vector<Host*> hosts;
    for (int i = 0; i < kHosts; ++i) hosts.push_back(&NewHost("h"));
    // Two flags per host, for the routines before and after its cleanup in the list.
    bool released[kHosts][2] = {};
    int resumed[kHosts] = {};
    // Each host's first routine holds a cleanup that destroys the next host,
    // with the other hosts' routines waiting around it in the same list.
    for (int i = 0; i < kHosts; ++i) {
        hosts[i]->StartRoutine(WaitWithGuard(1, &released[i][0], &resumed[i]));
        // Host i destroys host i + 1; the last one has no next host and gets no cleanup.
        if (i + 1 < kHosts) hosts[i]->StartRoutine(HoldCleanup(&scene(), &hosts[i + 1]->object()));
        hosts[i]->StartRoutine(WaitWithGuard(1, &released[i][1], &resumed[i]));
    }
    // Sets off the whole chain in one call: releasing host 0's frames destroys host 1, whose
    // frames destroy host 2, and so on to host 5, each Destroy nested in the one before.
    scene().Destroy(&hosts[0]->object());
    EXPECT_TRUE(scene().AllObjects().empty());
    EXPECT_EQ(Waiting(), 0u);
    for (int i = 0; i < kHosts; ++i) {
        EXPECT_TRUE(released[i][0] && released[i][1]) << "host " << i;
    }
    // Runs past the 60 frames of the one-second waits, so a routine left in the list by mistake
    // would resume here.
    Step(70);
    for (int i = 0; i < kHosts; ++i) EXPECT_EQ(resumed[i], 0);
}

// Unlike frame calls, which go on after showing, a routine is ended for good when its object is
// hidden, even through a parent.
TEST_F(RoutineTest, HidingTheObjectEndsItsRoutinesAndShowingDoesNotRestartThem) {
    SceneObject& parent = scene().CreateObject("parent");
    Host& host = NewHost("child", &parent);
    bool released = false;
    int resumed = 0;
    host.StartRoutine(WaitWithGuard(0.1f, &released, &resumed));
    parent.SetActive(false);
    EXPECT_TRUE(released);
    parent.SetActive(true);
    Step(20);
    EXPECT_EQ(resumed, 0);
}

// Reparenting under a hidden object counts as hiding and must release the frame within SetParent.
TEST_F(RoutineTest, MovingUnderAHiddenParentEndsTheRoutines) {
    SceneObject& hiddenParent = scene().CreateObject("hidden parent");
    hiddenParent.SetActive(false);
    Host& host = NewHost("piece");
    bool released = false;
    int resumed = 0;
    host.StartRoutine(WaitWithGuard(0.1f, &released, &resumed));
    host.object().SetParent(&hiddenParent);
    EXPECT_TRUE(released);
    EXPECT_EQ(Waiting(), 0u);
}

// The enabled flag governs frame calls, not routines. The 0.1 s wait still ends after six frames.
TEST_F(RoutineTest, DisablingTheComponentLetsItsRoutinesGoOn) {
    Host& host = NewHost();
    bool released = false;
    int resumed = 0;
    host.StartRoutine(WaitWithGuard(0.1f, &released, &resumed));
    host.enabled = false;
    Step(6);
    EXPECT_EQ(resumed, 1);
}

TEST_F(RoutineTest, RoutineStartedOnAHiddenObjectIsDroppedWithALogLine) {
    SceneObject& o = scene().CreateObject("panel");
    Host& host = o.AddComponent<Host>();
    o.SetActive(false);
    bool released = false;
    int resumed = 0;
    // A zero wait, so a routine that had been kept by mistake would resume within the three steps
    // below.
    host.StartRoutine(WaitWithGuard(0, &released, &resumed));
    EXPECT_TRUE(Logged("\"panel\""));
    EXPECT_EQ(Waiting(), 0u);
    o.SetActive(true);
    Step(3);
    EXPECT_EQ(resumed, 0);
}

// Both components sit on the same object, so this shows that routines are tied to the component,
// not the object. 0.05 s is three frames, and four are run.
TEST_F(RoutineTest, StopAllRoutinesEndsOnlyThatComponentsRoutines) {
    Host& a = NewHost("a");
    Host& b = a.object().AddComponent<Host>();
    bool ra = false, rb = false;
    int resumedA = 0, resumedB = 0;
    a.StartRoutine(WaitWithGuard(0.05f, &ra, &resumedA));
    b.StartRoutine(WaitWithGuard(0.05f, &rb, &resumedB));
    a.StopAllRoutines();
    EXPECT_TRUE(ra);
    EXPECT_FALSE(rb);
    Step(4);
    EXPECT_EQ(resumedA, 0);
    EXPECT_EQ(resumedB, 1);
}

// --- waiting for a background operation ------------------------------------------------

TEST_F(RoutineTest, WaitForResumesTheFrameAfterTheOperationIsDone) {
    auto op = std::make_shared<FakeOperation>();
    std::weak_ptr<AsyncOperation> watch = op;
    std::int64_t resumedAt = -1;
    NewHost().StartRoutine(WaitForOperation(op, &services.time, &resumedAt));
    FakeOperation* raw = op.get();
    // Drops the test's share. The routine is now the sole owner, and the raw pointer stays valid
    // just as long as it waits.
    op.reset();
    Step(5);
    EXPECT_EQ(resumedAt, -1);
    EXPECT_FALSE(watch.expired()) << "the waiting routine keeps the operation alive";
    raw->done = true;
    Step();
    // Frames 0 to 4 passed with the operation unfinished; frame 5 is the first to find it done.
    EXPECT_EQ(resumedAt, 5);
    EXPECT_TRUE(watch.expired());
}

// The routine runs to its end inside StartRoutine. The mark is 0 because no frame has run yet, and
// nothing is left waiting.
TEST_F(RoutineTest, WaitForAFinishedOperationDoesNotSuspend) {
    auto op = std::make_shared<FakeOperation>();
    op->done = true;
    std::int64_t resumedAt = -1;
    NewHost().StartRoutine(WaitForOperation(op, &services.time, &resumedAt));
    EXPECT_EQ(resumedAt, 0);
    EXPECT_EQ(Waiting(), 0u);
}

TEST_F(RoutineTest, DestroyingTheOwnerReleasesTheOperation) {
    auto op = std::make_shared<FakeOperation>();
    std::weak_ptr<AsyncOperation> watch = op;
    std::int64_t resumedAt = -1;
    Host& host = NewHost();
    // Moves the last share into the routine, so the operation's life shows when the frame is
    // released.
    host.StartRoutine(WaitForOperation(std::move(op), &services.time, &resumedAt));
    scene().Destroy(&host.object());
    EXPECT_TRUE(watch.expired());
}

// The engine polls the HTTP client at the start of each frame, so a request
// answered there resumes its routine in that same frame's routine phase.
TEST_F(RoutineTest, AnHttpRequestResumesItsRoutineInTheFrameItIsAnswered) {
    http.Serve("http://example.test/record", FakeHttp::Text("{}", 3));
    std::int64_t resumedAt = -1;
    NewHost().StartRoutine(WaitForOperation(http.GetText("http://example.test/record"), &services.time, &resumedAt));
    // Frames 0 and 1 pass without an answer. It arrives in frame 2, and the mark below must carry
    // that same count, not 3.
    Step(2);
    EXPECT_EQ(resumedAt, -1);
    Step();
    EXPECT_EQ(resumedAt, 2);

    // A routine that ends with its owner releases its request: the transfer stops.
    Host& host = NewHost();
    // Nothing is served at this address, so the request is still in flight when the owner is
    // destroyed.
    host.StartRoutine(WaitForOperation(http.GetText("http://example.test/slow"), &services.time, &resumedAt));
    EXPECT_EQ(http.inFlight(), 1u);
    scene().Destroy(&host.object());
    EXPECT_EQ(http.inFlight(), 0u);
}

}  // namespace
}  // namespace platform::test
