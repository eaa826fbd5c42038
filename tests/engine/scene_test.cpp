// Scene objects: destroy now and after a delay, weak references, the
// hierarchy, lookups and the transform.
#include <gtest/gtest.h>

#include "engine/drawing.h"
#include "engine_fixture.h"

namespace platform::test {
namespace {

using SceneTest = EngineTest;

// A reference goes null at the Destroy call itself, while the object stays allocated until the
// frame ends, so the count is still 1 when both copies already read null. Reading a reference
// after the Step must not touch the freed memory.
TEST_F(SceneTest, ObjectRefReadsNullOnceDestroyedAndAfterTheMemoryIsFreed) {
    SceneObject& o = scene().CreateObject("o");
    ObjectRef ref(o);
    ObjectRef copy = ref;
    EXPECT_EQ(ref.get(), &o);
    scene().Destroy(&o);
    EXPECT_FALSE(ref);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(scene().objectCount(), 1u);  // freed at the end of the frame
    Step();
    EXPECT_EQ(scene().objectCount(), 0u);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == ObjectRef());
}

// Each parent is told before its children, and a whole branch ends before the next sibling starts,
// so b, under a, comes before c.
TEST_F(SceneTest, ChildrenAreDestroyedWithTheirParentDepthFirst) {
    SceneObject& root = scene().CreateObject("root");
    SceneObject& a = scene().CreateObject("a", &root);
    SceneObject& b = scene().CreateObject("b", &a);
    SceneObject& c = scene().CreateObject("c", &root);
    for (SceneObject* o : {&root, &a, &b, &c}) AddProbe(*o, o->name);
    // Throws away the calls recorded while the probes were added, so that the comparison below
    // sees the destroy calls alone.
    Take();
    ObjectRef refB(b);
    scene().Destroy(&root);
    EXPECT_EQ(Take(), (Calls{"root.destroy", "a.destroy", "b.destroy", "c.destroy"}));
    EXPECT_FALSE(refB);
    // No frame has run since Destroy, so the four objects are already out of the listing before
    // they are freed.
    EXPECT_TRUE(scene().AllObjects().empty());
}

// The child leaves its parent's list within the Destroy call. The Step then frees it, and the
// remaining sibling must still be reachable.
TEST_F(SceneTest, DestroyingAChildDetachesItFromItsParent) {
    SceneObject& root = scene().CreateObject("root");
    SceneObject& child = scene().CreateObject("child", &root);
    SceneObject& other = scene().CreateObject("other", &root);
    scene().Destroy(&child);
    ASSERT_EQ(root.children().size(), 1u);
    EXPECT_EQ(root.children()[0], &other);
    EXPECT_EQ(root.FindChild("child"), nullptr);
    Step();
    EXPECT_EQ(root.FindChild("other"), &other);
}

TEST_F(SceneTest, DestroyIgnoresNullAndRepeats) {
    SceneObject& o = scene().CreateObject("o");
    AddProbe(o, "o");
    Take();
    scene().Destroy(nullptr);
    scene().Destroy(nullptr, 1);
    scene().Destroy(&o);
    scene().Destroy(&o);
    // A delayed request for an object that is already destroyed must leave no timer behind. The
    // ten frames below last about 0.167 s, long enough for a stray 0.1 s timer to fire and show up
    // as a second call.
    scene().Destroy(&o, 0.1f);
    EXPECT_EQ(Take(), (Calls{"o.destroy"}));
    Step(10);
    EXPECT_EQ(Take(), Calls{});
}

struct DelayCase {
    float seconds;
    float timeScale;
    // Counts the frames after the Destroy call, including the one in which the object goes. At 60
    // frames a second, 0.5 s at scale 0.5 needs 60 frames. 0.25 s at scale 2 needs 7.5, so it goes
    // in the eighth.
    int framesUntilGone;
    friend void PrintTo(const DelayCase& c, std::ostream* os) {
        *os << c.seconds << " s at time scale " << c.timeScale;
    }
};

class DelayedDestroyTest : public EngineTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedDestroyTest, HappensAfterTheDelayInScaledTime) {
    const DelayCase c = GetParam();
    services.time.SetTimeScale(c.timeScale);
    // Runs one frame at the new scale before the object exists, so the frames counted below all
    // belong to its delay.
    Step();
    SceneObject& o = scene().CreateObject("o");
    ObjectRef ref(o);
    scene().Destroy(&o, c.seconds);
    // Stops one frame short to catch an early destroy. For a delay of 0 this is Step(0), so the
    // reference must still hold right after the call: given a delay, even zero, Destroy waits for
    // the next frame, unlike the call without one.
    Step(c.framesUntilGone - 1);
    EXPECT_TRUE(ref) << "destroyed early";
    Step();
    EXPECT_FALSE(ref);
}

INSTANTIATE_TEST_SUITE_P(Delays, DelayedDestroyTest,
                         ::testing::Values(DelayCase{0, 1, 1}, DelayCase{0.5f, 1, 30}, DelayCase{0.5f, 0.5f, 60},
                                           DelayCase{0.25f, 2, 8}, DelayCase{0.3f, 1, 18}));

// The second call brings the end forward: six frames make 0.1 s, while the first request alone
// would need 60.
TEST_F(SceneTest, EarliestOfSeveralDelayedDestroysWins) {
    SceneObject& o = scene().CreateObject("o");
    ObjectRef ref(o);
    scene().Destroy(&o, 1.0f);
    scene().Destroy(&o, 0.1f);
    Step(6);
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, DelayedDestroyRunsOnDestroyInItsFrame) {
    SceneObject& o = scene().CreateObject("o");
    AddProbe(o, "o");
    scene().Destroy(&o, 0.05f);
    Take();
    Step(3);  // 3 frames of 1/60 s reach 0.05 s
    // The third update comes before the destroy, so an object whose delay runs out still gets its
    // full update in that frame.
    EXPECT_EQ(Take(), (Calls{"o.start", "o.update", "o.update", "o.update", "o.destroy"}));
}

// Among objects of the same name, Find gives the one created first, and moves on to the next as
// soon as that one is destroyed, without waiting for a frame. AllObjects still lists hidden
// objects.
TEST_F(SceneTest, LookupsSkipDestroyedAndFindSkipsHidden) {
    SceneObject& first = scene().CreateObject("same");
    SceneObject& second = scene().CreateObject("same");
    SceneObject& hidden = scene().CreateObject("ghost");
    hidden.SetActive(false);
    EXPECT_EQ(scene().Find("same"), &first);
    EXPECT_EQ(scene().Find("ghost"), nullptr);
    EXPECT_EQ(scene().FindIncludingHidden("ghost"), &hidden);
    scene().Destroy(&first);
    EXPECT_EQ(scene().Find("same"), &second);
    EXPECT_EQ(scene().AllObjects(), (std::vector<SceneObject*>{&second, &hidden}));
}

TEST_F(SceneTest, ComponentLookupsInChildrenHonourHiddenWhenAsked) {
    SceneObject& root = scene().CreateObject("root");
    SceneObject& shown = scene().CreateObject("shown", &root);
    SceneObject& hidden = scene().CreateObject("hidden", &root);
    hidden.SetActive(false);
    Host& h1 = shown.AddComponent<Host>();
    Host& h2 = hidden.AddComponent<Host>();
    // GetComponent looks at the object alone, so the root, which has no Host of its own, gives
    // null.
    EXPECT_EQ(root.GetComponent<Host>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Host>(), &h1);
    EXPECT_EQ(root.GetComponentsInChildren<Host>(), (std::vector<Host*>{&h1}));
    EXPECT_EQ(root.GetComponentsInChildren<Host>(true), (std::vector<Host*>{&h1, &h2}));
    // The search begins with the object it is called on, and that object is subject to the same
    // rule: being hidden, it is skipped unless hidden ones are asked for.
    EXPECT_EQ(hidden.GetComponentInChildren<Host>(), nullptr);
    EXPECT_EQ(hidden.GetComponentInChildren<Host>(true), &h2);
}

TEST_F(SceneTest, WorldTransformComposesScaleRotationAndPosition) {
    SceneObject& parent = scene().CreateObject("parent");
    parent.localPosition = {10, 0, 0};
    parent.localScale = {2, 2, 1};
    parent.localRotation = 90;
    SceneObject& child = scene().CreateObject("child", &parent);
    child.localPosition = {1, 0, 0};
    // The child's (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2), then moved by
    // the parent's (10, 0) to (10, 2).
    Vec3 p = child.position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_EQ(child.worldScale(), (Vec3{2, 2, 1}));
    EXPECT_FLOAT_EQ(child.worldRotation(), 90);
    // Setting a world position runs the same steps backwards: (10, -4) less the parent's (10, 0)
    // is (0, -4), turned by -90 degrees it is (-4, 0), and divided by 2 it is (-2, 0).
    child.SetPosition({10, -4, 0});
    EXPECT_NEAR(child.localPosition.x, -2, 1e-5);
    EXPECT_NEAR(child.localPosition.y, 0, 1e-5);
}

TEST_F(SceneTest, RotateAroundTurnsPositionAndOwnRotation) {
    SceneObject& o = scene().CreateObject("o");
    o.localPosition = {2, 1, 0};
    // The offset from the pivot (1, 1) is (1, 0). A quarter turn makes it (0, 1), which puts the
    // object at (1, 2). The opposite turn below must restore both position and rotation.
    o.RotateAround({1, 1, 0}, 90);
    EXPECT_NEAR(o.position().x, 1, 1e-5);
    EXPECT_NEAR(o.position().y, 2, 1e-5);
    EXPECT_FLOAT_EQ(o.localRotation, 90);
    o.RotateAround({1, 1, 0}, -90);
    EXPECT_NEAR(o.position().x, 2, 1e-5);
    EXPECT_NEAR(o.position().y, 1, 1e-5);
    EXPECT_FLOAT_EQ(o.localRotation, 0);
}

TEST_F(SceneTest, SetParentRefusesToMakeACycle) {
    SceneObject& a = scene().CreateObject("a");
    SceneObject& b = scene().CreateObject("b", &a);
    SceneObject& c = scene().CreateObject("c", &b);
    // c is a grandchild of a, so the check has to look further up than the direct parent. The
    // refused call leaves a at the top level and logs its name in quotes.
    a.SetParent(&c);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_TRUE(a.activeInHierarchy());
    EXPECT_TRUE(Logged("\"a\""));
}

// The walk of what is shown: top-level objects in creation order, each with
// its children in their order, hidden subtrees left out; it must stay right
// as objects move between the top level and parents and are destroyed.
TEST_F(SceneTest, VisitShownWalksShownObjectsDepthFirstThroughEveryChange) {
    SceneObject& a = scene().CreateObject("a");
    SceneObject& b = scene().CreateObject("b");
    SceneObject& a1 = scene().CreateObject("a1", &a);
    SceneObject& hidden = scene().CreateObject("hidden", &a);
    scene().CreateObject("under hidden", &hidden);
    SceneObject& a2 = scene().CreateObject("a2", &a);
    hidden.SetActive(false);
    // Writes each visited object as name@place, so one comparison covers both the order of the
    // walk and the place passed with each object. Top-level objects get place 0.
    auto shown = [this] {
        std::vector<std::string> out;
        scene().VisitShown(
            [&out](const SceneObject& o, std::size_t place) { out.push_back(o.name + "@" + std::to_string(place)); });
        return out;
    };
    using Names = std::vector<std::string>;
    // The place counts hidden siblings: it is the drawing order's.
    EXPECT_EQ(shown(), (Names{"a@0", "a1@0", "a2@2", "b@0"}));

    a1.SetParent(nullptr);  // back to the top level, in its creation place
    EXPECT_EQ(shown(), (Names{"a@0", "a2@1", "b@0", "a1@0"}));
    b.SetParent(&a2);
    // A returning child is added at the end, not in its creation place: a1 comes after hidden and
    // a2 and gets place 2.
    a1.SetParent(&a);
    hidden.SetActive(true);
    EXPECT_EQ(shown(), (Names{"a@0", "hidden@0", "under hidden@0", "a2@1", "b@0", "a1@2"}));

    scene().Destroy(&hidden);
    // Destroying a2 takes b with it, since b was moved under it above. a1 is then the only child
    // left and its place drops from 2 to 0.
    scene().Destroy(&a2);
    EXPECT_EQ(shown(), (Names{"a@0", "a1@0"}));
    a2.SetParent(&a);  // a destroyed object stays where it is
    EXPECT_EQ(a2.parent(), nullptr);
    EXPECT_EQ(a.children(), (std::vector<SceneObject*>{&a1}));
    Step();  // frees them
    // A new object after the freeing shows that the walk keeps no trace of the freed ones.
    scene().CreateObject("c");
    EXPECT_EQ(shown(), (Names{"a@0", "a1@0", "c@0"}));
    a.SetActive(false);
    EXPECT_EQ(shown(), (Names{"c@0"}));
}

}  // namespace
}  // namespace platform::test
