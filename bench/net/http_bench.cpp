// The HTTP client's cost to a frame: the poll with nothing in flight, with
// three requests waiting on a server that never answers, and the worst frame
// that starts such a request and polls it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "backends/curl/curl_http.h"
#include "support/http_server.h"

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

}  // namespace
