// Replay workers: starting, feeding, timing out and restarting them.
#include "replay_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "replay/match_record.h"
#include "replay/replay.h"
#include "state/level_def.h"

// Runs replays in child processes that are this same program in worker mode, and talks to each
// over a pair of pipes. Replay picks a free worker under the mutex, or waits in a bounded queue
// for one, and Run then exchanges one request and one answer with it outside the lock, so that
// other callers can use other workers meanwhile. A worker that gives no complete answer in time is
// stopped and started anew. RunReplayWorker is the child's side of the exchange: it reads the same
// frames on stdin and answers on stdout until its input ends.
extern char** environ;

namespace server {

namespace {

// Frames between the server and a worker: a 4-byte big-endian length, then
// that many bytes. A request is the level's JSON, a newline and the record;
// an answer "ok SCORE COMPLETED FRAMES" or "refused REASON".
constexpr std::uint32_t kMaxFrame = 2 << 20;

// A pipe may take only part of a large buffer, so the loop goes on from where the last write
// ended.
bool WriteAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Shifting the length out byte by byte makes the head independent of the machine's byte order: 258
// bytes give 0, 0, 1, 2.
bool WriteFrame(int fd, const std::string& payload) {
    const auto n = static_cast<std::uint32_t>(payload.size());
    const char head[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                          static_cast<char>(n)};
    return WriteAll(fd, head, 4) && WriteAll(fd, payload.data(), payload.size());
}

/// Reads exactly n bytes, waiting until `deadline` (none when the clock's max).
bool ReadAll(int fd, char* data, std::size_t n, std::chrono::steady_clock::time_point deadline) {
    while (n > 0) {
        if (deadline != std::chrono::steady_clock::time_point::max()) {
            // The time left is worked out afresh in each round, so the deadline covers all n bytes
            // and a slow trickle cannot stretch it. Less than a millisecond left is cut to 0 and
            // counts as run out.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, static_cast<int>(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
        }
        const ssize_t got = ::read(fd, data, n);
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 is the end of the input: the other side has closed its pipe or died, and a
        // frame cut short fails like one that never came.
        if (got <= 0) return false;
        data += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool ReadFrame(int fd, std::string& payload, std::chrono::steady_clock::time_point deadline) {
    unsigned char head[4];
    if (!ReadAll(fd, reinterpret_cast<char*>(head), 4, deadline)) return false;
    const std::uint32_t n =
        (std::uint32_t{head[0]} << 24) | (std::uint32_t{head[1]} << 16) | (std::uint32_t{head[2]} << 8) | head[3];
    // Checked before the resize, or a garbled head could ask for up to 4 GB.
    if (n > kMaxFrame) return false;
    payload.resize(n);
    return ReadAll(fd, payload.data(), n, deadline);
}

ReplayOutcome Busy() {
    ReplayOutcome o;
    o.kind = ReplayOutcome::Kind::Busy;
    return o;
}

}  // namespace

// A setting of 0 or less still gives one worker. The vector keeps its size from here on, so the
// pointers Replay takes into it stay valid. A worker that fails to start throws nothing; it is
// left with pid -1.
ReplayPool::ReplayPool(ReplayPoolSettings settings) : settings_(std::move(settings)) {
    workers_.resize(static_cast<std::size_t>(std::max(1, settings_.workers)));
    for (auto& w : workers_) Start(w);
}

ReplayPool::~ReplayPool() {
    for (auto& w : workers_) Stop(w);
}

// Overwrites the worker's pid and descriptors, so a worker that ran before must go through Stop
// first.
void ReplayPool::Start(Worker& w) {
    int toWorker[2], fromWorker[2];
    if (::pipe2(toWorker, O_CLOEXEC) != 0) return;
    if (::pipe2(fromWorker, O_CLOEXEC) != 0) {
        ::close(toWorker[0]);
        ::close(toWorker[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipes are close-on-exec, but the copies dup2 makes as 0 and 1 are not, so just those two
    // ends live on in the worker.
    posix_spawn_file_actions_adddup2(&actions, toWorker[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromWorker[1], 1);
    // Nothing else of the server (its sockets, the store's connections) reaches a worker.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string program = settings_.program;
    std::string flag = "--replay-worker";
    char* argv[] = {program.data(), flag.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    // The child has its own copies of its two ends by now. The server must close its copy of the
    // answer pipe's write end, or a dead worker would never show as the end of the input, only as
    // a timeout.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toWorker[0]);
    ::close(fromWorker[1]);
    if (rc != 0) {
        ::close(toWorker[1]);
        ::close(fromWorker[0]);
        w = Worker{};
        return;
    }
    w.pid = pid;
    w.in = toWorker[1];
    w.out = fromWorker[0];
    w.busy = false;
}

// Kills without asking, since a hung worker may never look at its input; the waitpid after it
// keeps the dead process from staying as a zombie. The -1 defaults let it run on a worker that
// never started.
void ReplayPool::Stop(Worker& w) {
    if (w.in >= 0) ::close(w.in);
    if (w.out >= 0) ::close(w.out);
    if (w.pid > 0) {
        ::kill(w.pid, SIGKILL);
        ::waitpid(w.pid, nullptr, 0);
    }
    w = Worker{};
}

int ReplayPool::queueDepth() {
    std::lock_guard lock(mutex_);
    return waiting_;
}

ReplayOutcome ReplayPool::Replay(const std::string& levelJson, const std::string& record,
                                 std::optional<std::chrono::milliseconds> timeout) {
    Worker* worker = nullptr;
    {
        std::unique_lock lock(mutex_);
        auto freeWorker = [&]() -> Worker* {
            for (auto& w : workers_)
                if (!w.busy) return &w;
            return nullptr;
        };
        worker = freeWorker();
        if (!worker) {
            if (waiting_ >= settings_.maxQueue) return Busy();
            ++waiting_;
            // The predicate itself sets `worker`, with the mutex held, so a successful wait has
            // already made the choice. When the time is up it is tried once more, and `worker`
            // stays null if none is free.
            freed_.wait_for(lock, settings_.queueWait, [&] { return (worker = freeWorker()) != nullptr; });
            --waiting_;
            if (!worker) return Busy();
        }
        worker->busy = true;
        if (worker->pid <= 0) Start(*worker);  // a start that failed before
    }
    // The timeout starts in Run, so time in the queue does not count against it: with the default
    // settings a caller may wait 5 s and the replay still has its full 2 s.
    ReplayOutcome outcome = Run(*worker, levelJson + "\n" + record, timeout.value_or(settings_.timeout));
    {
        std::lock_guard lock(mutex_);
        worker->busy = false;
    }
    freed_.notify_one();
    return outcome;
}

ReplayOutcome ReplayPool::Run(Worker& w, const std::string& payload, std::chrono::milliseconds timeout) {
    const auto start = std::chrono::steady_clock::now();
    ReplayOutcome outcome;
    std::string answer;
    const bool ok = w.pid > 0 && WriteFrame(w.in, payload) && ReadFrame(w.out, answer, start + timeout);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
        // Crashed, hung or never started: this worker goes, a new one takes its place.
        // A worker still running when its answer is due has run out of time.
        const bool timedOut = w.pid > 0 && ::waitpid(w.pid, nullptr, WNOHANG) == 0;
        // The pipes must go along with the process: a late answer left in the old one would be
        // read as the answer to the next request.
        Stop(w);
        Start(w);
        outcome.kind = timedOut ? ReplayOutcome::Kind::TimedOut : ReplayOutcome::Kind::Failed;
        outcome.reason = timedOut ? "the replay ran out of time" : "the replay stopped";
        return outcome;
    }
    std::istringstream in(answer);
    std::string word;
    in >> word;
    // "ok 1200 1 3400" gives score 1200, completed true and 3400 frames.
    if (word == "ok") {
        int completed = 0;
        in >> outcome.score >> completed >> outcome.frames;
        outcome.completed = completed != 0;
        outcome.kind = ReplayOutcome::Kind::Replayed;
    } else {
        outcome.kind = ReplayOutcome::Kind::Refused;
        std::getline(in >> std::ws, outcome.reason);
    }
    return outcome;
}

int RunReplayWorker() {
    // A worker dies with its server, and a replay cannot take the machine's memory.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // (AddressSanitizer reserves terabytes of address space for its shadow
    // memory, so a sanitizer build bounds nothing here.)
#ifndef __SANITIZE_ADDRESS__
    rlimit memory{512u << 20, 512u << 20};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    std::string request;
    while (ReadFrame(0, request, std::chrono::steady_clock::time_point::max())) {
        // The first newline is the divider, so the level's JSON must be on one line, while the
        // record may have line breaks of its own.
        const std::size_t newline = request.find('\n');
        std::string answer;
        std::string error;
        auto level = newline == std::string::npos ? std::nullopt
                                                  : ParseLevel(std::string_view(request).substr(0, newline), &error);
        // A request without a newline ends here too, which keeps `newline + 1` below from wrapping
        // round to 0.
        if (!level) {
            answer = "refused the server's level does not read: " + error;
        } else if (auto record = replay::ReadMatchRecord(std::string_view(request).substr(newline + 1), &error);
                   !record) {
            answer = "refused " + error;
        } else {
            const replay::ReplayResult r = replay::Replay(*record, *level);
            answer = r.replayed() ? "ok " + std::to_string(r.score) + " " + (r.completed ? "1" : "0") + " " +
                                        std::to_string(r.frames)
                                  : "refused " + r.refusal;
        }
        if (!WriteFrame(1, answer)) return 1;
    }
    return 0;
}

}  // namespace server
