// A script run against a logic-only engine: which frame gets each input
// command, what runs after the frame is drawn, and how a failure stops it.
#include "app/script_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doubles/memory_services.h"
#include "engine/engine.h"
#include "engine/scene_builder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using app::ScriptRun;

/// Notes the input of every frame it sees.
class InputLog : public platform::Component {
public:
    struct Seen {
        bool down = false;
        bool back = false;
        platform::Vec2 at;
    };
    // Adds one entry per engine step, so an entry's index is its frame number as long as the list
    // was empty when the run began.
    void Update() override {
        const platform::Input& in = services().input;
        frames.push_back({in.pointerDown, in.backPressed, in.pointerPosition});
    }
    std::vector<Seen> frames;
};

// MemoryServices is a base class, so the services and display exist before the constructor body
// builds the engine on them, and outlive the engine member when the fixture is torn down.
class ScriptRunTest : public ::testing::Test, protected platform::MemoryServices {
protected:
    ScriptRunTest() {
        // The captured image is 48 by 80, while buttons and pointer positions use a frame of 480
        // by 800. The two sizes must stay different for the shot test to tell which one a capture
        // has.
        display = platform::MemoryDisplay(48, 80);
        services.log.SetQuiet(true);
        engine = std::make_unique<platform::Engine>(services, nullptr);
        platform::Scene& s = engine->scene();
        // The scene owns the component; this pointer is good only while the engine lives.
        inputs = &s.CreateObject("InputLog").AddComponent<InputLog>();
        platform::SceneObject& canvas = platform::build::CanvasRoot(s, "Canvas", 0);
        // The rectangle is left, top or bottom edge, width and height: its centre is (100 + 40,
        // 200 + 20) = (140, 220), the point a scripted press must tap.
        platform::build::ImageButton(s, canvas, "Play", {100, 200, 80, 40}, "").AddPressHandler([this] { ++presses; });
        platform::build::ImageButton(s, canvas, "Hidden", {0, 0, 80, 40}, "").object().SetActive(false);
        // The centre is (490, 780). It lies past the right edge at 480 although the button's first
        // 30 units are in view, so a press has to judge the centre and not the rectangle.
        platform::build::ImageButton(s, canvas, "PastTheEdge", {450, 760, 80, 40}, "").AddPressHandler([this] {
            ++presses;
        });
    }

    /// Parses `text` and runs it as main does, for at most `frames` frame steps.
    std::unique_ptr<ScriptRun> Run(const std::string& text, int frames = 10) {
        std::string parseError;
        auto commands = app::ParseScript(text, parseError);
        // This check does not end the function, so a script that fails to parse goes on as an
        // empty command list instead of dereferencing nothing.
        EXPECT_TRUE(commands) << parseError;
        auto run = std::make_unique<ScriptRun>(
            commands ? *commands : std::vector<app::ScriptCommand>{}, *engine,
            [this](const platform::RgbImage& image, const std::string& path, std::string* error) {
                // Every requested shot is noted before the path is judged, so a refused one is in
                // the list too. No file is written here.
                shots.push_back({path, image.width, image.height});
                if (path.find("unwritable") == std::string::npos) return true;
                *error = "cannot write " + path;
                return false;
            });
        // There are two places to stop. A command that fails while input is fed breaks out before
        // the step, so its frame never runs; a stop raised by the time the step returns ends the
        // loop at its condition, with that frame already counted.
        for (int i = 0; i < frames && !run->stopped(); ++i) {
            run->FeedInput();
            if (run->stopped()) break;
            engine->Step(1.0f / 60.0f);
        }
        // The returned run holds a callback that captures the fixture, so it must not outlive the
        // test.
        return run;
    }

    struct Shot {
        std::string path;
        int width, height;
    };

    std::unique_ptr<platform::Engine> engine;
    InputLog* inputs = nullptr;
    int presses = 0;
    std::vector<Shot> shots;
    test_support::TempFolder dir{"kb-script-run"};
};

TEST_F(ScriptRunTest, EachInputCommandIsTheInputOfItsOwnFrameStep) {
    // Frame 0 moves the wheel without touching the pointer button, frames 2 and 4 have no
    // commands, and frame 3 merges two commands into one input. The idle frames show that a tap or
    // back key lasts a single step.
    auto run = Run("0 wheel 1\n1 tap 10 20\n3 back\n3 press Play\n", 5);

    // Stops the test here if a frame is absent, because the loop below indexes all five.
    ASSERT_EQ(inputs->frames.size(), 5u);
    EXPECT_EQ(run->frame(), 5);
    const struct {
        bool down, back;
    } expected[] = {{false, false}, {true, false}, {false, false}, {true, true}, {false, false}};
    for (std::size_t f = 0; f < 5; ++f) {
        EXPECT_EQ(inputs->frames[f].down, expected[f].down) << "frame " << f;
        EXPECT_EQ(inputs->frames[f].back, expected[f].back) << "frame " << f;
    }
    EXPECT_EQ(inputs->frames[0].at, (platform::Vec2{240, 400})) << "the pointer starts at the frame's centre";
    EXPECT_EQ(inputs->frames[1].at, (platform::Vec2{10, 20}));
    EXPECT_EQ(inputs->frames[3].at, (platform::Vec2{140, 220})) << "a press taps the button's centre";
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(run->stopped());
    EXPECT_EQ(run->status(), 0);
}

// Ten steps are allowed, but quit on frame 3 leaves frames 0 to 3 stepped, which makes four, and
// the tap on frame 5 is never reached. The dump goes to a real file in the temporary folder, while
// the shot only reaches the fixture's callback.
TEST_F(ScriptRunTest, CapturesRunAfterTheirFrameIsDrawnAndQuitStopsAfterItsFrame) {
    const fs::path dump = dir.Path() / "two.json";
    auto run = Run("2 dump " + dump.string() + "\n2 shot /tmp/two.png\n3 quit\n5 tap 1 1\n");

    EXPECT_TRUE(run->stopped());
    EXPECT_EQ(run->status(), 0);
    EXPECT_EQ(run->frame(), 4) << "frame 3 is stepped, then the run stops";
    EXPECT_EQ(inputs->frames.size(), 4u);
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    const auto json = nlohmann::json::parse(text.str());
    EXPECT_EQ(json.at("frame"), 2);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].path, "/tmp/two.png");
    EXPECT_EQ(shots[0].width, 48) << "the display's capture";
    EXPECT_EQ(shots[0].height, 80);
}

TEST_F(ScriptRunTest, AFailedCommandStopsTheRunWithItsLineAndStatusOne) {
    // The "missing" folder is never created, so the dump has nowhere to be written.
    const std::string badDump = (dir.Path() / "missing" / "d.json").string();
    const struct {
        std::string script;
        std::string error;  ///< how the message starts
        std::string names;  ///< and what it names
        std::size_t framesStepped;
    } cases[] = {
        {"0 tap 5 5\n1 press Hidden\n1 back\n", "script line 2 (frame 1): no shown button named", "\"Hidden\"", 1},
        {"2 press Nothing\n", "script line 1 (frame 2): no shown button named", "\"Nothing\"", 2},
        {"1 press PastTheEdge\n", "script line 1 (frame 1): the button \"PastTheEdge\" is not in view", "(490, 780)",
         1},
        {"1 shot /tmp/unwritable.png\n1 quit\n", "script line 1 (frame 1): cannot write", "/tmp/unwritable.png", 2},
        {"# comment\n0 dump " + badDump + "\n", "script line 2 (frame 0): ", badDump, 1},
    };
    for (const auto& c : cases) {
        // All cases share one engine and one log, so entries of the case before would spoil the
        // step count.
        inputs->frames.clear();
        auto run = Run(c.script);
        EXPECT_TRUE(run->stopped()) << c.script;
        EXPECT_EQ(run->status(), 1) << c.script;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(run->error().rfind(c.error, 0), 0u) << c.script << " gave: " << run->error();
        EXPECT_NE(run->error().find(c.names), std::string::npos) << c.script << " gave: " << run->error();
        EXPECT_EQ(inputs->frames.size(), c.framesStepped) << c.script;
        for (const auto& seen : inputs->frames) EXPECT_FALSE(seen.back) << "nothing after the failure runs";
    }
    // The count is not reset between cases, so this covers all of them together.
    EXPECT_EQ(presses, 0) << "a press out of view tapped the button";
}

}  // namespace
