// Screens: loads at the end of the frame, kept objects, reload, quit.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace platform::test {
namespace {

// Registers two small screens whose objects log their calls into the list that Take empties. The
// tests then compare that list as one sequence, which fixes the order of building, updates,
// unloading and the end of the frame.
class ScreensTest : public EngineTest {
protected:
    ScreensTest() {
        for (const char* name : {"Map", "MainGame"}) {
            // The lambda copies the pointer name, not the text. That is enough because it points
            // at a string literal, which outlives the loop and the builder.
            services.screens.Register(name, [this, name](Scene& s) {
                ++builds[name];
                SceneObject& a = s.CreateObject(std::string(name) + " a");
                AddProbe(a, std::string(name) + ".a").onCreate = [this, name](Probe&) {
                    // Creation waits for the whole screen to be built.
                    calls.push_back(scene().Find(std::string(name) + " b") ? "built" : "partial");
                };
                AddProbe(s.CreateObject(std::string(name) + " b"), std::string(name) + ".b");
            });
        }
        // Puts a marker with the current screen's name into the call list, so a test can tell
        // whether a load came before or after this hook.
        engine->afterFrame = [this] { calls.push_back("after frame on " + services.screens.current()); };
    }
    // Runs of each screen's builder, which tells a screen that was built again from one that
    // merely stayed.
    std::map<std::string, int> builds;
};

TEST_F(ScreensTest, FirstScreenIsBuiltAtOnceInOneBatch) {
    // No Step follows: the first load does not wait for the end of a frame. Creation still waits
    // for the builder to finish, so a's callback already finds b.
    engine->LoadFirstScreen("Map");
    EXPECT_EQ(services.screens.current(), "Map");
    EXPECT_EQ(Take(), (Calls{"Map.a.create", "built", "Map.b.create"}));
}

TEST_F(ScreensTest, LoadHappensAtTheEndOfTheFrameAndKeptObjectsSurvive) {
    engine->LoadFirstScreen("Map");
    SceneObject& kept = scene().CreateObject("kept");
    kept.KeepAcrossScreens();
    AddProbe(kept, "kept");
    SceneObject& keptChild = scene().CreateObject("kept child", &kept);
    ObjectRef mapA = scene().Find("Map a");
    bool unloadingSeen = false;
    // The flag is read from inside a destroy call because it holds only during the unload; it must
    // be false again once the load is over.
    scene().Find("Map a")->GetComponent<Probe>()->onDestroy = [&](Probe&) { unloadingSeen = scene().unloading(); };
    // Gets the start calls out of the way, so the list below covers just the frame of the load.
    Step();
    Take();
    services.screens.Load("MainGame");
    Step();
    // The old screen gets its full frame and the hook after it, then its objects are destroyed,
    // and only then is the new screen built.
    EXPECT_EQ(Take(), (Calls{"Map.a.update", "Map.b.update", "kept.update", "after frame on Map", "Map.a.destroy",
                             "Map.b.destroy", "MainGame.a.create", "built", "MainGame.b.create"}));
    EXPECT_TRUE(unloadingSeen);
    EXPECT_FALSE(scene().unloading());
    EXPECT_FALSE(mapA);
    EXPECT_EQ(services.screens.current(), "MainGame");
    EXPECT_EQ(scene().Find("kept"), &kept);
    EXPECT_EQ(kept.FindChild("kept child"), &keptChild);
    std::vector<std::string> names;
    for (SceneObject* o : scene().AllObjects()) names.push_back(o->name);
    // The kept child was never marked itself; it survives through its parent. Kept objects stay
    // ahead of the new screen's objects.
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "kept child", "MainGame a", "MainGame b"}));
    Step();
    // The new objects start before any update runs, and the kept object is updated without being
    // started again.
    EXPECT_EQ(Take(), (Calls{"MainGame.a.start", "MainGame.b.start", "kept.update", "MainGame.a.update",
                             "MainGame.b.update", "after frame on MainGame"}));
}

TEST_F(ScreensTest, KeptObjectsDelayedDestroySurvivesTheLoad) {
    engine->LoadFirstScreen("Map");
    SceneObject& kept = scene().CreateObject("kept");
    kept.KeepAcrossScreens();
    ObjectRef ref(kept);
    scene().Destroy(&kept, 0.5f);
    services.screens.Load("MainGame");
    Step();
    EXPECT_TRUE(ref);
    // With the frame of the load this makes 41 frames, past the 30 that 0.5 s takes. The timer
    // must neither be lost in the load nor fire early.
    Step(40);
    EXPECT_FALSE(ref);
}

TEST_F(ScreensTest, LoadAsyncReplacesTheScreenOneFrameLater) {
    engine->LoadFirstScreen("Map");
    Step();
    services.screens.LoadAsync("MainGame");
    // A plain Load would already have replaced the screen in this frame; the asynchronous one
    // leaves Map whole until the next.
    Step();
    EXPECT_EQ(services.screens.current(), "Map");
    EXPECT_NE(scene().Find("Map a"), nullptr);
    Step();
    EXPECT_EQ(services.screens.current(), "MainGame");
    EXPECT_EQ(scene().Find("Map a"), nullptr);
}

TEST_F(ScreensTest, SynchronousLoadInTheSameFrameWinsOverAsync) {
    engine->LoadFirstScreen("Map");
    services.screens.Load("MainGame");
    services.screens.LoadAsync("Map");
    Step();
    EXPECT_EQ(services.screens.current(), "MainGame");
    // Runs well past the one extra frame an asynchronous load takes, to show that the request was
    // dropped and not just late. The single build of Map confirms it.
    Step(3);
    EXPECT_EQ(services.screens.current(), "MainGame");
    EXPECT_EQ(builds["Map"], 1);
}

TEST_F(ScreensTest, ReloadBuildsTheCurrentScreenAgain) {
    engine->LoadFirstScreen("MainGame");
    ObjectRef before = scene().Find("MainGame a");
    services.screens.Reload();
    Step();
    EXPECT_EQ(builds["MainGame"], 2);
    EXPECT_FALSE(before);
    EXPECT_NE(scene().Find("MainGame a"), nullptr);
    // Two objects, not four: the old pair has been freed by the time the frame ends.
    EXPECT_EQ(scene().objectCount(), 2u);
}

// An unknown name must be turned down before anything is unloaded, so the old objects have to be
// there still, not just the screen's name.
TEST_F(ScreensTest, UnknownScreenIsLoggedAndTheCurrentOneStays) {
    engine->LoadFirstScreen("Map");
    services.screens.Load("Nowhere");
    Step();
    EXPECT_TRUE(Logged("\"Nowhere\""));
    EXPECT_EQ(services.screens.current(), "Map");
    EXPECT_NE(scene().Find("Map a"), nullptr);
    EXPECT_FALSE(services.screens.Has("Nowhere"));
    EXPECT_TRUE(services.screens.Has("Map"));
}

TEST_F(ScreensTest, QuitRunsTheQuitCallbacksOnceThenDestroysEverything) {
    engine->LoadFirstScreen("Map");
    SceneObject& kept = scene().CreateObject("kept");
    kept.KeepAcrossScreens();
    AddProbe(kept, "kept");
    // The count of 3 is Map's two objects and the kept one, which shows that the callbacks run
    // before anything is destroyed.
    services.screens.OnQuit([this] { calls.push_back("quit 1 sees " + std::to_string(scene().objectCount())); });
    services.screens.OnQuit([this] { calls.push_back("quit 2"); });
    Step();
    Take();
    services.screens.Quit();
    EXPECT_TRUE(engine->quitRequested());
    engine->Shutdown();
    // The callbacks run in the order they were added. Being kept across screens does not spare an
    // object here.
    EXPECT_EQ(Take(), (Calls{"quit 1 sees 3", "quit 2", "Map.a.destroy", "Map.b.destroy", "kept.destroy"}));
    EXPECT_EQ(scene().objectCount(), 0u);
    // Neither a second Shutdown nor the engine's destructor may run the callbacks or the destroy
    // calls again.
    engine->Shutdown();
    engine.reset();
    EXPECT_EQ(Take(), Calls{});
}

}  // namespace
}  // namespace platform::test
