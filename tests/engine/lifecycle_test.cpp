// The order of component calls: creation, first frame, frame steps, destroy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"

namespace platform::test {
namespace {

using LifecycleTest = EngineTest;

// Take() hands over the calls logged so far and empties the log, so each check sees just what
// happened since the one before. The first frame runs OnStart and OnUpdate together, later frames
// OnUpdate alone.
TEST_F(LifecycleTest, CallsRunInTheWrittenOrder) {
    SceneObject& o = scene().CreateObject("o");
    AddProbe(o, "a");
    EXPECT_EQ(Take(), (Calls{"a.create"}));  // at once, outside a batch
    Step();
    EXPECT_EQ(Take(), (Calls{"a.start", "a.update"}));
    Step(2);
    EXPECT_EQ(Take(), (Calls{"a.update", "a.update"}));
    scene().Destroy(&o);
    EXPECT_EQ(Take(), (Calls{"a.destroy"}));
    Step();
    EXPECT_EQ(Take(), Calls{});
}

// Two objects are needed to tell a separate start phase from one that starts and updates object by
// object. The second way would give a.start, a.update, b.start, b.update.
TEST_F(LifecycleTest, StartPhaseRunsForEveryObjectBeforeAnyUpdate) {
    AddProbe(scene().CreateObject("first"), "a");
    AddProbe(scene().CreateObject("second"), "b");
    // Throws away the two create calls, which are not what this test is about.
    Take();
    Step();
    EXPECT_EQ(Take(), (Calls{"a.start", "b.start", "a.update", "b.update"}));
}

// Three orders are kept apart on purpose: objects are created late, parent, child; the hierarchy
// runs parent, child, late; probes are added child, parent, late. The expected log matches the
// first of these, so neither reparenting nor the order of AddProbe across objects decides who runs
// first.
TEST_F(LifecycleTest, CallsAcrossObjectsFollowCreationOrderNotHierarchy) {
    SceneObject& late = scene().CreateObject("late");
    SceneObject& parent = scene().CreateObject("parent");
    SceneObject& child = scene().CreateObject("child");
    late.SetParent(&child);  // hierarchy: parent > child > late
    child.SetParent(&parent);
    AddProbe(child, "child");
    AddProbe(parent, "parent");
    AddProbe(late, "late");
    Take();
    Step();
    EXPECT_EQ(Take(),
              (Calls{"late.start", "parent.start", "child.start", "late.update", "parent.update", "child.update"}));
}

// A batch holds back OnCreate while a group of objects is built. Closing a nested batch must not
// release the calls, or the outer group would be seen half built.
TEST_F(LifecycleTest, BatchDefersCreationUntilTheOutermostBatchCloses) {
    {
        Scene::Batch outer(scene());
        SceneObject& a = scene().CreateObject("a");
        Probe& pa = AddProbe(a, "a");
        // OnCreate sees the whole batch built: "b" already exists.
        pa.onCreate = [this](Probe&) { calls.push_back(scene().Find("b") ? "b built" : "b missing"); };
        {
            Scene::Batch inner(scene());
            AddProbe(scene().CreateObject("b"), "b");
        }
        // The inner batch has closed here and the outer one has not, so neither probe may have
        // been created yet.
        EXPECT_EQ(calls, Calls{});
    }
    // The probe logs its own call before it runs its hook, hence "a.create" ahead of "b built".
    // The hook finds "b" although b's own OnCreate comes later.
    EXPECT_EQ(Take(), (Calls{"a.create", "b built", "b.create"}));
}

// Creation is owed, not lost, while an object is hidden, and is paid at once when it becomes
// visible, without waiting for a frame.
TEST_F(LifecycleTest, HiddenObjectIsCreatedWhenFirstShown) {
    SceneObject& parent = scene().CreateObject("parent");
    parent.SetActive(false);
    // The child is not switched off itself. It is hidden through its parent, so showing the parent
    // must reach down to it.
    SceneObject& child = scene().CreateObject("child", &parent);
    AddProbe(parent, "parent");
    AddProbe(child, "child");
    Step(2);
    EXPECT_EQ(Take(), Calls{});
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Calls{"parent.create", "child.create"}));
    // Both were shown between frames, so the next frame both starts and updates them.
    Step();
    EXPECT_EQ(Take(), (Calls{"parent.start", "child.start", "parent.update", "child.update"}));
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(Take(), Calls{});  // created once only
}

// The panel is hidden before the batch closes. The close must pass it over yet leave its creation
// owed, so that SetActive(true) still delivers it.
TEST_F(LifecycleTest, HiddenObjectInABatchIsCreatedWhenShownLater) {
    SceneObject* panel = nullptr;
    {
        Scene::Batch batch(scene());
        panel = &scene().CreateObject("panel");
        AddProbe(*panel, "panel");
        panel->SetActive(false);
    }
    EXPECT_EQ(Take(), Calls{});
    panel->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"panel.create"}));
}

// A singleton that finds itself a second copy destroys its own object on
// creation; components after it on that object were never created, and must
// not use up the creation still owed to hidden panels built before it.
TEST_F(LifecycleTest, SelfDestroyOnCreationLeavesHiddenPanelsToBeCreated) {
    SceneObject* panel = nullptr;
    {
        Scene::Batch batch(scene());
        panel = &scene().CreateObject("panel");
        AddProbe(*panel, "panel");
        panel->SetActive(false);
        SceneObject& copy = scene().CreateObject("singleton copy");
        // The hook destroys the object while the batch is still handing out creations, with
        // "voice" on the same object next in line.
        AddProbe(copy, "singleton").onCreate = [this](Probe& p) { scene().Destroy(&p.object()); };
        AddProbe(copy, "voice");
    }
    // "voice" shows up in neither form: it was not created, so it gets no OnDestroy either.
    EXPECT_EQ(Take(), (Calls{"singleton.create", "singleton.destroy"}));
    // The panel was built before the copy and skipped as hidden. If the aborted creation had
    // cleared what the panel is owed, no create call would appear here.
    panel->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"panel.create"}));
    Step();
    EXPECT_EQ(Take(), (Calls{"panel.start", "panel.update"}));
}

// Showing an object inside a batch makes its creation due, but the open batch still holds it back.
TEST_F(LifecycleTest, HiddenObjectShownDuringABatchIsCreatedWhenTheBatchCloses) {
    SceneObject& panel = scene().CreateObject("panel");
    panel.SetActive(false);
    AddProbe(panel, "panel");
    {
        Scene::Batch batch(scene());
        AddProbe(scene().CreateObject("built"), "built");
        panel.SetActive(true);
        EXPECT_EQ(calls, Calls{});
    }
    // "panel" is the older object yet comes second. It became due when it was shown, after "built"
    // had been added.
    EXPECT_EQ(Take(), (Calls{"built.create", "panel.create"}));
}

// An object shown from inside another component's start is created at once, but its own start
// waits for the next frame, so it cannot join a frame half way through.
TEST_F(LifecycleTest, ObjectShownByAnotherCreationIsCreatedOnce) {
    SceneObject& panel = scene().CreateObject("panel");
    panel.SetActive(false);
    AddProbe(panel, "panel");
    AddProbe(scene().CreateObject("opener"), "opener").onStart = [&panel](Probe&) { panel.SetActive(true); };
    Take();
    Step();
    // panel.create sits between the opener's start and update because it runs inside the SetActive
    // call. No panel.start or panel.update follows in this frame.
    EXPECT_EQ(Take(), (Calls{"opener.start", "panel.create", "opener.update"}));
    Step();
    // From here the panel goes ahead of the opener, since its object was created first.
    EXPECT_EQ(Take(), (Calls{"panel.start", "panel.update", "opener.update"}));
}

// Visibility can change through the parent as well as through SetActive, and both ways must
// trigger the owed creation.
TEST_F(LifecycleTest, MovingOutFromUnderAHiddenParentCreatesTheComponents) {
    SceneObject& hiddenParent = scene().CreateObject("hidden parent");
    hiddenParent.SetActive(false);
    SceneObject& board = scene().CreateObject("board");
    SceneObject& piece = scene().CreateObject("piece", &hiddenParent);
    AddProbe(piece, "piece");
    EXPECT_EQ(Take(), Calls{});
    piece.SetParent(&board);
    EXPECT_EQ(Take(), (Calls{"piece.create"}));
    // Put back before a frame has run, the piece is created but not started. While hidden it must
    // get neither start nor update.
    piece.SetParent(&hiddenParent);
    Step();
    EXPECT_EQ(Take(), Calls{});
}

// The enabled flag holds back frame calls, start included, but not OnCreate, which was already
// logged when the probe was added and is dropped by the Take() below.
TEST_F(LifecycleTest, DisabledComponentGetsNoFrameCallsUntilEnabled) {
    SceneObject& o = scene().CreateObject("o");
    Probe& p = AddProbe(o, "p");
    p.enabled = false;
    Take();
    Step(3);
    EXPECT_EQ(Take(), Calls{});
    p.enabled = true;
    Step();
    // The first start comes in the first frame with the flag on, however many frames passed before
    // it.
    EXPECT_EQ(Take(), (Calls{"p.start", "p.update"}));
    p.enabled = false;
    Step();
    EXPECT_EQ(Take(), Calls{});
}

// Hiding pauses a component that has already started. After showing, it goes on with updates and
// gets no second start.
TEST_F(LifecycleTest, HiddenObjectsComponentsGetNoFrameCalls) {
    SceneObject& parent = scene().CreateObject("parent");
    SceneObject& child = scene().CreateObject("child", &parent);
    AddProbe(child, "child");
    Step();
    Take();
    parent.SetActive(false);
    Step(2);
    EXPECT_EQ(Take(), Calls{});
    parent.SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Calls{"child.update"}));
}

// The hider switches off the parent, not its own object, so the walk must look at visibility
// through the hierarchy before each component, not once per object.
TEST_F(LifecycleTest, HidingDuringUpdateStopsTheRestOfThatObjectsComponents) {
    SceneObject& parent = scene().CreateObject("parent");
    SceneObject& o = scene().CreateObject("o", &parent);
    AddProbe(o, "hider").onUpdate = [&parent](Probe&) { parent.SetActive(false); };
    AddProbe(o, "after");
    Step();
    // Creation and the first frame are read in one go. "after.start" is there since the start
    // phase ended before the hiding; "after.update" is missing.
    EXPECT_EQ(Take(), (Calls{"hider.create", "after.create", "hider.start", "after.start", "hider.update"}));
}

// Covers both a new object and a new component on the object being updated. Both are created at
// once in mid-update, but their first start and update wait for the next frame.
TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    bool spawned = false;
    AddProbe(scene().CreateObject("spawner"), "spawner").onUpdate = [&](Probe& p) {
        // The hook runs again in the second frame. Without this flag it would spawn again and add
        // more create calls to the log.
        if (spawned) return;
        spawned = true;
        AddProbe(scene().CreateObject("spawned"), "new");
        AddProbe(p.object(), "added");
    };
    Take();
    Step();
    EXPECT_EQ(Take(), (Calls{"spawner.start", "spawner.update", "new.create", "added.create"}));
    Step();
    // "added" starts before "new" although it was added second, because it belongs to the older
    // object. The start phase still comes before the updates.
    EXPECT_EQ(Take(), (Calls{"added.start", "new.start", "spawner.update", "added.update", "new.update"}));
}

// Destroying the object in the first component's start ends the start walk and the later updates.
// Both components were created, so both get OnDestroy, even "b", which had not started.
TEST_F(LifecycleTest, DestroyDuringStartOrUpdateSkipsTheRest) {
    SceneObject& o = scene().CreateObject("o");
    AddProbe(o, "a").onStart = [this](Probe& p) { scene().Destroy(&p.object()); };
    AddProbe(o, "b");
    Take();
    Step();
    EXPECT_EQ(Take(), (Calls{"a.start", "a.destroy", "b.destroy"}));
    Step();
    EXPECT_EQ(Take(), Calls{});
}

// The eight additions happen while the object's components are being told of the destroy. The late
// ones must be neither created nor given a destroy call of their own.
TEST_F(LifecycleTest, ComponentAddedInOnDestroyIsNeverCreated) {
    SceneObject& o = scene().CreateObject("o");
    AddProbe(o, "a").onDestroy = [this](Probe& p) {
        for (int i = 0; i < 8; ++i) AddProbe(p.object(), "late");  // grows the list being walked
    };
    Take();
    scene().Destroy(&o);
    EXPECT_EQ(Take(), (Calls{"a.destroy"}));
    Step();
    EXPECT_EQ(Take(), Calls{});
}

// What one component's Update does to others during the same update phase:
// the rest of the phase sees the change at once, in creation order, and the
// next frame goes on from there.
struct MidWalkCase {
    // Becomes the name of the generated test, so it must be unique in the suite and made of
    // letters and digits.
    const char* name;
    // An index into MidWalkTest::probes, from 0 for "first" to 2 for "third".
    int actor;                                       // whose Update makes the change (once)
    // May be null when the case needs no preparation. The log is not cleared after it, so a call
    // it caused would count towards thisFrame.
    std::function<void(class MidWalkTest&)> before;  // after every probe has started
    std::function<void(MidWalkTest&)> change;
    // The full expected logs of the frame in which the change is made and of the one after it.
    Calls thisFrame, nextFrame;
};

// Gives each case three visible objects with one started probe on each, plus a hidden object to
// move things under. The cases reach the objects and probes by index, which is also creation
// order.
class MidWalkTest : public EngineTest, public ::testing::WithParamInterface<MidWalkCase> {
public:
    MidWalkTest() {
        hiddenParent = &scene().CreateObject("hidden parent");
        hiddenParent->SetActive(false);
        for (const char* name : {"first", "second", "third"}) {
            objects.push_back(&scene().CreateObject(name));
            probes.push_back(&AddProbe(*objects.back(), name));
        }
        // Gets the starts out of the way, so that a start in a case's log can only belong to a
        // component added by that case.
        Step();
        Take();
    }
    std::vector<SceneObject*> objects;
    std::vector<Probe*> probes;
    SceneObject* hiddenParent = nullptr;
};

// Sets the change as a hook on the acting probe, then compares two frames. The hook stays in place
// for both frames, so it needs its own guard to act once.
TEST_P(MidWalkTest, LaterCallsSeeTheChangeInCreationOrder) {
    const MidWalkCase& c = GetParam();
    if (c.before) c.before(*this);
    bool done = false;
    probes[c.actor]->onUpdate = [&](Probe&) {
        // std::exchange returns the old value: false on the first call, which lets the change run,
        // and true from then on.
        if (!std::exchange(done, true)) c.change(*this);
    };
    Step();
    EXPECT_EQ(Take(), c.thisFrame);
    Step();
    EXPECT_EQ(Take(), c.nextFrame);
}

// What matters is where the target stands relative to the actor. A later object hidden by "first"
// loses its update in the same frame, while "first" destroyed by "third" has already updated, so
// first.destroy comes last and the update is missing only from the next frame.
INSTANTIATE_TEST_SUITE_P(
    Changes, MidWalkTest,
    ::testing::Values(
        MidWalkCase{"HidesALaterObject", 0, nullptr, [](MidWalkTest& m) { m.objects[1]->SetActive(false); },
                    Calls{"first.update", "third.update"}, Calls{"first.update", "third.update"}},
        MidWalkCase{"ShowsALaterObjectAgain", 0, [](MidWalkTest& m) { m.objects[1]->SetActive(false); },
                    [](MidWalkTest& m) { m.objects[1]->SetActive(true); },
                    Calls{"first.update", "second.update", "third.update"},
                    Calls{"first.update", "second.update", "third.update"}},
        MidWalkCase{"MovesALaterObjectUnderAHiddenParent", 0, nullptr,
                    [](MidWalkTest& m) { m.objects[2]->SetParent(m.hiddenParent); },
                    Calls{"first.update", "second.update"}, Calls{"first.update", "second.update"}},
        MidWalkCase{"DisablesALaterComponent", 0, nullptr, [](MidWalkTest& m) { m.probes[2]->enabled = false; },
                    Calls{"first.update", "second.update"}, Calls{"first.update", "second.update"}},
        MidWalkCase{"EnablesALaterStartedComponent", 0, [](MidWalkTest& m) { m.probes[1]->enabled = false; },
                    [](MidWalkTest& m) { m.probes[1]->enabled = true; },
                    Calls{"first.update", "second.update", "third.update"},
                    Calls{"first.update", "second.update", "third.update"}},
        MidWalkCase{"DestroysALaterObject", 0, nullptr, [](MidWalkTest& m) { m.scene().Destroy(m.objects[1]); },
                    Calls{"first.update", "second.destroy", "third.update"}, Calls{"first.update", "third.update"}},
        MidWalkCase{"DestroysItsOwnObject", 1, nullptr, [](MidWalkTest& m) { m.scene().Destroy(m.objects[1]); },
                    Calls{"first.update", "second.update", "second.destroy", "third.update"},
                    Calls{"first.update", "third.update"}},
        MidWalkCase{"DestroysAnEarlierObject", 2, nullptr, [](MidWalkTest& m) { m.scene().Destroy(m.objects[0]); },
                    Calls{"first.update", "second.update", "third.update", "first.destroy"},
                    Calls{"second.update", "third.update"}},
        // Added to an older object, it steps before the newer objects' ones.
        MidWalkCase{"AddsAComponentToAnEarlierObject", 2, nullptr,
                    [](MidWalkTest& m) { m.AddProbe(*m.objects[0], "added"); },
                    Calls{"first.update", "second.update", "third.update", "added.create"},
                    Calls{"added.start", "first.update", "added.update", "second.update", "third.update"}},
        // One without a frame step of its own leaves the walk; the order of the rest holds.
        MidWalkCase{"AddsAComponentWithoutAFrameStep", 0, nullptr,
                    [](MidWalkTest& m) {
                        // The Host is put between "second" and "after host" in the object's
                        // components, so taking it out of the walk must not shift or skip the
                        // probe behind it. It writes nothing to the log.
                        m.objects[1]->AddComponent<Host>();
                        m.AddProbe(*m.objects[1], "after host");
                    },
                    Calls{"first.update", "after host.create", "second.update", "third.update"},
                    Calls{"after host.start", "first.update", "second.update", "after host.update", "third.update"}}),
    [](const ::testing::TestParamInfo<MidWalkCase>& param) { return std::string(param.param.name); });

// A component that left the frame steps takes them again when called on
// (RejoinFrameSteps) or when its object is moved or put under another
// parent, in its place in the order; nothing else brings it back.
class Sleeper : public Probe {
public:
    using Probe::Probe;
    // Called from the probe's own update hook, that is, while the walk over the frame steps is
    // going on.
    void Leave() { LeaveFrameSteps(); }
    // Called by the "Rejoin" case between two frames.
    void Rejoin() { RejoinFrameSteps(); }
};

// One thing done to or near a component that has left the frame steps, and whether it should bring
// it back.
struct WakeCase {
    const char* name;
    // The test passes the object "second", which holds the sleeper, as self and "first" as other.
    std::function<void(Sleeper&, SceneObject& self, SceneObject& other)> act;
    bool wakes;
};

class WakeTest : public EngineTest, public ::testing::WithParamInterface<WakeCase> {};

// The sleeper sits on the middle object, so a wrong place after waking would show as a changed
// order, not just as a missing call.
TEST_P(WakeTest, ALeftComponentStepsAgainOnlyWhenCalledOnOrMoved) {
    SceneObject& first = scene().CreateObject("first");
    SceneObject& second = scene().CreateObject("second");
    SceneObject& third = scene().CreateObject("third");
    AddProbe(first, "first");
    // Added directly because the component must be a Sleeper for the hook's static_cast to be
    // valid.
    Sleeper& sleeper = second.AddComponent<Sleeper>(calls, "second");
    AddProbe(third, "third");
    sleeper.onUpdate = [](Probe& p) { static_cast<Sleeper&>(p).Leave(); };  // leaves after every step
    Step();
    Take();
    Step();
    // An assertion that stops the test: if the sleeper had not left, the checks after act would
    // say nothing about waking.
    ASSERT_EQ(Take(), (Calls{"first.update", "third.update"}));
    GetParam().act(sleeper, second, first);
    Step();
    const Calls stepped{"first.update", "second.update", "third.update"};
    const Calls left{"first.update", "third.update"};
    EXPECT_EQ(Take(), GetParam().wakes ? stepped : left);
    // The hook is still set, so the woken sleeper leaves again in its one update, and both kinds
    // of case end with the same log.
    Step();
    EXPECT_EQ(Take(), left) << "and it leaves again";
}

// The cases that must not wake are near misses of those that do: a SetParent that changes nothing,
// since "second" has no parent to begin with, a move of an unrelated object, and a change of
// visibility.
INSTANTIATE_TEST_SUITE_P(
    Wakes, WakeTest,
    ::testing::Values(WakeCase{"Rejoin", [](Sleeper& s, SceneObject&, SceneObject&) { s.Rejoin(); }, true},
                      WakeCase{"SetPosition",
                               [](Sleeper&, SceneObject& o, SceneObject&) {
                                   o.SetPosition({1, 2, 0});
                               },
                               true},
                      WakeCase{"RotateAround",
                               [](Sleeper&, SceneObject& o, SceneObject&) {
                                   o.RotateAround({1, 0, 0}, 90);
                               },
                               true},
                      WakeCase{"SetParent", [](Sleeper&, SceneObject& o, SceneObject& p) { o.SetParent(&p); }, true},
                      WakeCase{"SetParentToItsOwnParent",
                               [](Sleeper&, SceneObject& o, SceneObject&) { o.SetParent(nullptr); }, false},
                      WakeCase{"AnotherObjectMoved",
                               [](Sleeper&, SceneObject&, SceneObject& p) {
                                   p.SetPosition({1, 2, 0});
                               },
                               false},
                      WakeCase{"HiddenAndShown",
                               [](Sleeper&, SceneObject& o, SceneObject&) {
                                   // Both calls happen between frames. Becoming visible again
                                   // restores what hiding took away, but not a step the component
                                   // gave up itself.
                                   o.SetActive(false);
                                   o.SetActive(true);
                               },
                               false}),
    [](const ::testing::TestParamInfo<WakeCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace platform::test
