// Shared set-up of the engine tests: services with a simulated clock, tracked
// audio, an in-memory store and display, a fake HTTP client, a logic-only engine stepped at 1/60 s, and a component
// that records every lifecycle call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doubles/memory_services.h"
#include "engine/engine.h"

namespace platform::test {

inline constexpr float kFrame = 1.0f / 60.0f;

/// A renderer that only notes that it drew. It draws every frame step, still
/// or not, so that tests see where drawing falls in the order of a frame.
class RecordingRenderer final : public Renderer {
public:
    explicit RecordingRenderer(std::vector<std::string>& calls) : calls_(calls) {}
    void Draw(Scene&, Services&) override { calls_.push_back("draw"); }
    bool NeedsRedraw() const override { return true; }

private:
    std::vector<std::string>& calls_;
};

/// Writes "<label>.<call>" to a shared list for each lifecycle call, and runs
/// an optional hook after recording it.
class Probe : public Component {
public:
    using Hook = std::function<void(Probe&)>;
    Probe(std::vector<std::string>& calls, std::string name) : label(std::move(name)), calls_(calls) {}

    void OnCreate() override { Record("create", onCreate); }
    void Start() override { Record("start", onStart); }
    void Update() override { Record("update", onUpdate); }
    void OnDestroy() override { Record("destroy", onDestroy); }

    std::string label;
    Hook onCreate, onStart, onUpdate, onDestroy;

private:
    void Record(const char* call, const Hook& hook) {
        calls_.push_back(label + "." + call);
        if (hook) hook(*this);
    }
    std::vector<std::string>& calls_;
};

/// A component with nothing of its own: an owner for routines.
class Host : public Component {};

class EngineTest : public ::testing::Test, public MemoryServices {
public:
    EngineTest() : MemoryServices({.secondsOfDay = 8 * 3600.0}) {
        services.random.Seed(12345);
        services.log.SetKeepLines(true);
        services.log.SetQuiet(true);
        engine = std::make_unique<Engine>(services, renderer.get());
    }

    /// Uses a recording renderer (call before creating any object).
    void UseRecordingRenderer() {
        engine.reset();
        renderer = std::make_unique<RecordingRenderer>(calls);
        engine = std::make_unique<Engine>(services, renderer.get());
    }

    Scene& scene() { return engine->scene(); }

    /// Runs `frames` frame steps of 1/60 s.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step(kFrame);
    }

    /// The calls recorded since the last call of Take().
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    Probe& AddProbe(SceneObject& o, std::string label) { return o.AddComponent<Probe>(calls, std::move(label)); }

    bool Logged(const std::string& fragment) const {
        for (const auto& line : services.log.Lines())
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> calls;
    std::unique_ptr<RecordingRenderer> renderer;
    std::unique_ptr<Engine> engine;
};

using Calls = std::vector<std::string>;

}  // namespace platform::test
