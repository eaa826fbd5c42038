// The HTTP client's cost to a frame: the poll with nothing in flight, with
// three requests waiting on a server that never answers, the worst frame
// that starts such a request and polls it, and the worst frame while one or
// three 4096x4096 pictures download and decode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/curl/curl_http.h"
#include "backends/sdl/sdl_image_decoder.h"
#include "support/http_server.h"
#include "support/png_bytes.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_PollNothingInFlight(benchmark::State& state) {
    platform::CurlHttp http;
    for (auto _ : state) http.Poll();
}
BENCHMARK(BM_PollNothingInFlight);

void BM_PollThreeInFlight(benchmark::State& state) {
    test_support::SilentServer silent;
    platform::CurlHttp http({.connectTimeoutSeconds = 600, .totalTimeoutSeconds = 600});
    std::vector<std::shared_ptr<platform::HttpRequest>> requests;
    for (int i = 0; i < 3; ++i) requests.push_back(http.GetText(silent.Url("/record")));
    for (int i = 0; i < 20; ++i) http.Poll();  // connected and waiting for an answer
    for (auto _ : state) http.Poll();
    if (http.inFlight() != 3) state.SkipWithError("a request ended");
}
BENCHMARK(BM_PollThreeInFlight);

// One iteration is one frame's HTTP work: start a request to a server that
// never answers, then poll everything in flight (up to 8 at once; the oldest
// is dropped, which cancels it). The worst frame seen is reported.
void BM_WorstFrameAgainstASilentServer(benchmark::State& state) {
    test_support::SilentServer silent;
    platform::CurlHttp http({.connectTimeoutSeconds = 600, .totalTimeoutSeconds = 600});
    std::vector<std::shared_ptr<platform::HttpRequest>> requests;
    double worst = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        requests.push_back(http.GetText(silent.Url("/record")));
        http.Poll();
        if (requests.size() > 8) requests.erase(requests.begin());
        worst = std::max(worst, std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["worst_frame_us"] = worst * 1e6;
}
BENCHMARK(BM_WorstFrameAgainstASilentServer)->Iterations(2000);

// One iteration fetches `range(0)` copies of a 4096x4096 PNG (65 kB of one
// colour, 48 MB of pixels) from a server on 127.0.0.1 and polls, frame after
// frame, until every picture is in; the worst poll is reported.
void BM_WorstFrameWhileLargePicturesDecode(benchmark::State& state) {
    static const std::string png = test_support::PngBytes(4096, 4096, 30, 160, 90);
    test_support::HttpServer server;
    server.server().Get("/large.png",
                        [](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
    server.Start();
    platform::SdlImageDecoder decoder;
    platform::CurlHttp http({.connectTimeoutSeconds = 10, .totalTimeoutSeconds = 30}, &decoder);
    // The wall clock of a poll includes the time a loaded machine keeps the
    // thread waiting; the thread's own CPU time is what the poll costs.
    auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    double worst = 0, worstCpu = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<platform::HttpRequest>> requests;
        for (int i = 0; i < state.range(0); ++i) requests.push_back(http.GetImage(server.Url("/large.png")));
        while (http.inFlight() > 0) {
            auto start = Clock::now();
            const double cpuStart = cpuNow();
            http.Poll();
            worstCpu = std::max(worstCpu, cpuNow() - cpuStart);
            worst = std::max(worst, std::chrono::duration<double>(Clock::now() - start).count());
            ++frames;
            std::this_thread::sleep_for(std::chrono::microseconds(500));  // the rest of a frame
        }
        for (auto& r : requests)
            if (!r->succeeded() || r->image()->width != 4096) state.SkipWithError("a picture did not arrive whole");
    }
    state.counters["worst_frame_ms"] = worst * 1e3;
    state.counters["worst_frame_cpu_ms"] = worstCpu * 1e3;
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WorstFrameWhileLargePicturesDecode)->Arg(1)->Arg(3)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
