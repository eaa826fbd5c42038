// Matches spread over worker processes.
#include "sim/batch.h"

#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <thread>

namespace sim {

namespace {

/// What a worker sends for each match it finished.
struct Record {
    std::uint32_t index;
    // Crosses the pipe as raw bytes, so MatchResult must stay free of pointers and owning members.
    // Both ends are forks of one program and agree on the layout.
    MatchResult result;
};

// Loops because write may take only part of the data or be interrupted. The reader cuts the stream
// into fixed-size records, so a dropped byte would shift every record after it.
bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Plays every `step`-th match from `first`: with 10 matches and 4 workers, worker 1 plays 1, 5 and
// 9. PlayMatches relies on this ascending order to name the match a failed worker was on.
[[noreturn]] void RunWorker(std::size_t count, const SetupAt& setupAt, std::size_t first, std::size_t step, int fd) {
    for (std::size_t i = first; i < count; i += step) {
        const Record record{static_cast<std::uint32_t>(i), PlayMatch(setupAt(i))};
        if (!WriteAll(fd, &record, sizeof record)) _exit(3);
    }
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which are the
    // parent's to run and flush.
    _exit(0);
}

std::string Describe(const MatchSetup& s) {
    return "level " + std::to_string(s.level.level) + ", player " + std::string(PlayerName(s.player)) + ", seed " +
           std::to_string(s.seed);
}

}  // namespace

int AvailableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

bool PlayMatches(const std::vector<MatchSetup>& setups, int jobs, std::vector<MatchResult>& results, std::string& error,
                 const Progress& progress) {
    return PlayMatches(
        setups.size(), [&setups](std::size_t i) { return setups[i]; }, jobs, results, error, progress);
}

bool PlayMatches(std::size_t count, const SetupAt& setupAt, int jobs, std::vector<MatchResult>& results,
                 std::string& error, const Progress& progress) {
    // Sized up front because results arrive in any order and are stored by index; after a failure,
    // matches that never arrived keep a default MatchResult.
    results.assign(count, MatchResult{});
    return PlayMatches(
        count, setupAt, jobs, [&results](std::size_t i, const MatchResult& r) { results[i] = r; }, error, progress);
}

bool PlayMatches(std::size_t count, const SetupAt& setupAt, int jobs, const ResultSink& onResult, std::string& error,
                 const Progress& progress) {
    // Results are reported by a 32-bit index.
    if (count > std::numeric_limits<std::uint32_t>::max()) {
        error = "a batch of " + std::to_string(count) + " matches is more than one run can play";
        return false;
    }
    // Never more workers than matches: 8 jobs for 3 matches give 3 workers. An empty batch gives
    // 0, takes the in-process path and succeeds without calling `onResult`.
    const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), count);
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            onResult(i, PlayMatch(setupAt(i)));
            if (progress) progress(i + 1, count);
        }
        return true;
    }

    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::vector<char> pending;  // bytes of a record not yet complete
    };
    std::vector<Worker> pool(workers);
    std::vector<bool> arrived(count, false);
    for (std::size_t w = 0; w < workers; ++w) {
        int fds[2];
        if (pipe(fds) != 0) {
            error = std::string("cannot make a pipe for a worker: ") + std::strerror(errno);
            return false;
        }
        std::fflush(nullptr);  // nothing buffered is written twice
        const pid_t pid = fork();
        if (pid < 0) {
            error = std::string("cannot start a worker process: ") + std::strerror(errno);
            return false;
        }
        if (pid == 0) {
            close(fds[0]);
            // A fork also inherits the read ends of the earlier workers' pipes. Left open here,
            // they would keep those pipes alive after the parent had gone.
            for (std::size_t o = 0; o < w; ++o) close(pool[o].fd);
            RunWorker(count, setupAt, w, workers, fds[1]);
        }
        // The parent must drop its copy of the write end, or read would never report end of file
        // and the loop below would not finish.
        close(fds[1]);
        pool[w].pid = pid;
        pool[w].fd = fds[0];
    }

    std::size_t done = 0, open = workers;
    std::vector<pollfd> polls;
    char buffer[1 << 14];
    while (open > 0) {
        // Rebuilt each round because finished workers drop out, so positions in `polls` and `pool`
        // differ and the two are matched by descriptor.
        polls.clear();
        for (const Worker& w : pool)
            if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot wait for the workers: ") + std::strerror(errno);
            break;
        }
        for (Worker& w : pool) {
            if (w.fd < 0) continue;
            bool ready = false;
            for (const pollfd& p : polls)
                if (p.fd == w.fd && p.revents) ready = true;
            if (!ready) continue;
            const ssize_t n = read(w.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // End of file means the worker has exited. A read error closes the pipe too; the
            // checks after the loop decide whether anything is missing.
            if (n <= 0) {
                close(w.fd);
                w.fd = -1;
                --open;
                continue;
            }
            w.pending.insert(w.pending.end(), buffer, buffer + n);
            std::size_t used = 0;
            // A read can end inside a record. If a record took 100 bytes, 250 pending bytes would
            // yield two and leave 50 for the next read to complete.
            for (; w.pending.size() - used >= sizeof(Record); used += sizeof(Record)) {
                Record record;
                // Copied out because the bytes in `pending` need not be aligned for a Record.
                std::memcpy(&record, w.pending.data() + used, sizeof record);
                // Keeps `onResult` to one call per match and makes `done` a count of distinct
                // matches.
                if (record.index < count && !arrived[record.index]) {
                    onResult(record.index, record.result);
                    arrived[record.index] = true;
                    ++done;
                }
            }
            w.pending.erase(w.pending.begin(), w.pending.begin() + static_cast<std::ptrdiff_t>(used));
            if (progress) progress(done, count);
        }
    }

    // `error` must be empty on entry, since any text in it here counts as a failure.
    bool ok = error.empty();
    for (std::size_t w = 0; w < workers; ++w) {
        int status = 0;
        // Every worker is waited for, even after a failure, so none stays a zombie; only the first
        // failure is described.
        while (waitpid(pool[w].pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (pool[w].fd >= 0) close(pool[w].fd);
        if (ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            ok = false;
            // The worker's first match without a result is the one it stopped on: if worker 1 of 4
            // delivered 1 and 5, that is 9.
            for (std::size_t i = w; i < count; i += workers)
                if (!arrived[i]) {
                    error = "a worker stopped (" +
                            std::string(WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                            : "exit " + std::to_string(WEXITSTATUS(status))) +
                            ") while playing " + Describe(setupAt(i));
                    break;
                }
            if (error.empty()) error = "a worker stopped before it reported every match";
        }
    }
    if (ok && done != count) {
        ok = false;
        error = "only " + std::to_string(done) + " of " + std::to_string(count) + " matches were reported";
    }
    return ok;
}

}  // namespace sim
