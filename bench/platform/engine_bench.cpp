// Benchmarks of the engine core: the cost of one timed routine from start to
// finish, and of a logic-only frame step over a scene of 1,000 objects.
#include <benchmark/benchmark.h>

#include <memory>

#include "doubles/memory_services.h"
#include "engine/engine.h"
#include "engine/routine.h"
#include "engine/routine_scheduler.h"

namespace {

using platform::Component;
using platform::Engine;
using platform::Routine;

constexpr float kFrame = 1.0f / 60.0f;

/// Services and a logic-only engine, as the tests use them.
struct Bench : platform::MemoryServices {
    Bench() {
        services.log.SetQuiet(true);
        engine = std::make_unique<Engine>(services, nullptr);
    }
    std::unique_ptr<Engine> engine;
};

class Host : public Component {};

/// A small behaviour with trivial work: drifts its object with frame time.
class Drift : public Component {
public:
    void Update() override {
        float dt = services().time.deltaTime();
        object().localPosition.x += speed * dt;
        if (object().localPosition.x > 10) object().localPosition.x = -10;
    }
    float speed = 1;
};

Routine WaitOneFrame() { co_await platform::WaitSeconds(0); }

// One routine started between frames and finished by the next frame step:
// the board's pattern of one short routine per frame.
void BM_RoutineStartAndFinish(benchmark::State& state) {
    Bench b;
    Host& host = b.engine->scene().CreateObject("host").AddComponent<Host>();
    b.engine->Step(kFrame);
    for (auto _ : state) {
        host.StartRoutine(WaitOneFrame());
        b.engine->Step(kFrame);
    }
    if (b.engine->scene().routines().waitingCount() != 0) state.SkipWithError("a routine did not finish");
}
BENCHMARK(BM_RoutineStartAndFinish);

// Many routines started, then finished by one frame step; time per routine.
void BM_RoutinesPerFrame(benchmark::State& state) {
    const auto count = state.range(0);
    Bench b;
    Host& host = b.engine->scene().CreateObject("host").AddComponent<Host>();
    b.engine->Step(kFrame);
    for (auto _ : state) {
        for (std::int64_t i = 0; i < count; ++i) host.StartRoutine(WaitOneFrame());
        b.engine->Step(kFrame);
    }
    state.counters["per_routine"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutinesPerFrame)->Arg(90)->Arg(1000);

// A logic-only frame step of a scene of 1,000 objects with one small
// behaviour each.
void BM_FrameStep1000Objects(benchmark::State& state) {
    Bench b;
    platform::Scene& scene = b.engine->scene();
    for (int i = 0; i < 1000; ++i) {
        platform::SceneObject& o = scene.CreateObject("piece");
        o.localPosition = {static_cast<float>(i % 20) - 10, static_cast<float>(i / 20), 0};
        o.AddComponent<Drift>().speed = 0.5f + static_cast<float>(i % 7);
    }
    b.engine->Step(kFrame);  // Start() of every component
    for (auto _ : state) b.engine->Step(kFrame);
    benchmark::DoNotOptimize(scene.AllObjects().back()->localPosition.x);
}
BENCHMARK(BM_FrameStep1000Objects);

// The fixed cost of a frame step with nothing in the scene.
void BM_FrameStepEmpty(benchmark::State& state) {
    Bench b;
    for (auto _ : state) b.engine->Step(kFrame);
}
BENCHMARK(BM_FrameStepEmpty);

}  // namespace
