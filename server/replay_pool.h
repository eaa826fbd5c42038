// Replays in worker processes: each worker is this program started again with
// --replay-worker, playing one record at a time. The board code keeps
// process-wide state, and a record that crashes or hangs a replay takes only
// its worker with it: the worker is killed and started again.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct ReplayOutcome {
    enum class Kind {
        Replayed,  ///< score and completed hold the verdict
        Refused,   ///< the record does not replay; reason says why
        Busy,      ///< every worker busy and the queue full, or no worker came free in time
        Failed,    ///< the worker crashed on this record
        TimedOut,  ///< the replay outlasted its time (a machine too busy, or a record too long for it)
    };
    Kind kind = Kind::Failed;
    std::int32_t score = 0;
    bool completed = false;
    std::int32_t frames = 0;
    std::string reason;
    double seconds = 0;  ///< time the worker spent on it
};

struct ReplayPoolSettings {
    std::string program;  ///< the executable started with --replay-worker
    int workers = 2;
    int maxQueue = 64;  ///< requests waiting for a worker before Busy
    std::chrono::milliseconds timeout{2000};
    std::chrono::milliseconds queueWait{5000};
};

class ReplayPool {
public:
    explicit ReplayPool(ReplayPoolSettings settings);
    ~ReplayPool();
    ReplayPool(const ReplayPool&) = delete;
    ReplayPool& operator=(const ReplayPool&) = delete;

    /// Replays `record` on `levelJson` (one level in its JSON form), within
    /// the settings' timeout or the one given.
    ReplayOutcome Replay(const std::string& levelJson, const std::string& record,
                         std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    /// Requests waiting for a worker now.
    int queueDepth();

private:
    struct Worker {
        pid_t pid = -1;
        int in = -1;   // we write requests here
        int out = -1;  // and read answers here
        bool busy = false;
    };
    void Start(Worker& w);
    void Stop(Worker& w);
    ReplayOutcome Run(Worker& w, const std::string& payload, std::chrono::milliseconds timeout);

    ReplayPoolSettings settings_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<Worker> workers_;
    int waiting_ = 0;
};

/// The worker's loop: reads requests on stdin, answers on stdout, until stdin
/// closes. Returns the process's exit status.
int RunReplayWorker();

}  // namespace server
