// keoburst-fault-clients: simulated players sending results for a while, as
// the game does (a ticket at Play, the match played, the result queued until
// the server acknowledges it), against a server that fault.sh kills and whose
// store it stops. Prints what was acknowledged and how the server answered
// while it was down; writes every acknowledged ticket and score to a file
// for the check.
//   keoburst-fault-clients URL SECONDS CLIENTS LEVELS_FILE ACKS_FILE
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/json.h"
#include "replay/match_record.h"
#include "sim/match.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Json;

// Each client moves in a loop between two sides that share clients and jobs under one mutex. A
// network thread fetches a ticket and queues a Job; the single PlayMatches thread plays it and
// appends a Result to that client's queue; the network thread posts the front Result until a final
// answer removes it. Network threads split the clients by index, so one client's requests come
// from one thread. At the end the network threads are joined first, then the player thread is told
// to stop, and only then are the queues counted.
struct Result {
    std::string ticket, record;
    std::int32_t score = 0;
};

struct Client {
    std::string token;
    std::deque<Result> queue;     // results waiting for the server's acknowledgement
    bool waiting = false;         // a ticket is with the match player
    Clock::time_point notBefore;  // backing off after a 503, a 429 or no answer
};

// Holds an index into clients; the vector gets its size before any thread starts and keeps it.
struct Job {
    std::size_t client;
    Json ticket;
};

// Guards jobs and the clients' changing fields. It is held only for short copies and updates, not
// while a match is played or a request is under way.
std::mutex mutex;
std::condition_variable jobsReady;
std::deque<Job> jobs;
std::vector<Client> clients;
std::atomic<bool> stopPlaying{false};

/// Plays each ticket's match (one at a time: the board's state is process-wide).
void PlayMatches(const std::vector<LevelDef>& levels) {
    platform::Random player(11);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            jobsReady.wait(lock, [] { return !jobs.empty() || stopPlaying; });
            // Reached with no jobs only after stopPlaying is set, so jobs still waiting at the
            // stop are played first.
            if (jobs.empty()) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // Level numbers in tickets start at 1 and the vector at 0: level 1 reads levels[0]. at()
        // throws for a number outside the set.
        const LevelDef& level = levels.at(static_cast<std::size_t>(job.ticket["level"].get<int>() - 1));
        const auto seed = job.ticket["seed"].get<std::uint32_t>();
        const sim::RecordedMatch played =
            sim::PlayTicket(level, seed, job.ticket["levels_digest"], sim::PlayerKind::Casual, 24, player);
        std::lock_guard lock(mutex);
        Client& c = clients[job.client];
        c.queue.push_back({job.ticket["ticket"], replay::WriteMatchRecord(played.record), played.score});
        // Cleared under the same lock as the push, so a network thread cannot see this client with
        // neither a match in play nor its result queued.
        c.waiting = false;
    }
}

struct Counts {
    std::atomic<long> acked{0}, unavailable{0}, failedConnections{0}, timeouts{0}, refused{0}, tickets{0};
    std::atomic<long> slowest503Ms{0};
} counts;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: keoburst-fault-clients URL SECONDS CLIENTS LEVELS_FILE ACKS_FILE\n");
        return 2;
    }
    const std::string url = argv[1];
    const int seconds = std::atoi(argv[2]);
    const std::size_t n = static_cast<std::size_t>(std::atoi(argv[3]));
    std::string error;
    auto text = platform::ReadFileLimited(argv[4], 1 << 20, error);
    auto levels = text ? ParseLevelSet(*text, &error) : std::nullopt;
    if (!levels) {
        std::fprintf(stderr, "fault-clients: %s\n", error.c_str());
        return 2;
    }
    std::ofstream acks(argv[5]);
    std::mutex acksMutex;

    auto connect = [&] {
        auto c = std::make_unique<httplib::Client>(url);
        c->set_connection_timeout(2, 0);
        c->set_read_timeout(10, 0);
        c->set_write_timeout(5, 0);
        c->set_keep_alive(true);
        return c;
    };
    // Every player first, on 32 connections; then the clock starts (fault.sh waits for the ready file).
    clients.resize(n);
    {
        std::vector<std::thread> joiners;
        for (std::size_t t = 0; t < 32; ++t)
            joiners.emplace_back([&, t] {
                auto c = connect();
                // Thread t registers clients t, t + 32, t + 64 and so on. The index advances only
                // on a 201, so a player is retried until the server accepts it. The threads write
                // separate elements, so the tokens need no lock.
                for (std::size_t i = t; i < n;) {
                    auto r = c->Post("/v1/players", "{}", "application/json");
                    if (r && r->status == 201) {
                        clients[i].token = Json::parse(r->body)["token"];
                        i += 32;
                    } else {
                        if (!r) c = connect();
                        std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    }
                }
            });
        for (auto& j : joiners) j.join();
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // clock starts.
    std::ofstream(std::string(argv[5]) + ".ready") << "ready\n";
    std::thread playerThread(PlayMatches, *levels);
    const auto start = Clock::now();
    const auto stopAt = start + std::chrono::seconds(seconds);
    // Leaves 180 s after the last new ticket to deliver what is queued. It is tested at the start
    // of a pass, so a pass under way still finishes.
    const auto giveUpAt = stopAt + std::chrono::seconds(180);
    const int threads = 32;
    std::vector<std::thread> network;
    for (int t = 0; t < threads; ++t) {
        network.emplace_back([&, t] {
            auto http = connect();
            for (;;) {
                bool busy = false;
                const auto now = Clock::now();
                if (now > giveUpAt) return;
                for (std::size_t i = static_cast<std::size_t>(t); i < n; i += threads) {
                    std::string token;
                    std::optional<Result> front;
                    bool wantTicket = false;
                    {
                        std::lock_guard lock(mutex);
                        Client& c = clients[i];
                        token = c.token;
                        // A copy, because the request runs without the lock while PlayMatches may
                        // append to this queue.
                        if (!c.queue.empty()) front = c.queue.front();
                        // One result may wait while another match is played, so a queue grows to
                        // two at most; at two, no ticket is asked for until one is answered.
                        wantTicket = Clock::now() < stopAt && !c.waiting && c.queue.size() < 2;
                        // Must come before the back-off check: a client sitting out its delay
                        // still has work, and its thread should not leave because of the skip.
                        busy = busy || !c.queue.empty() || c.waiting;
                        if (Clock::now() < c.notBefore) continue;
                    }
                    // As the game's queue does: wait a while (Retry-After, at most 2 s) before trying again.
                    auto backOff = [&](const httplib::Result& r) {
                        int ms = 500;
                        // Retry-After is read as seconds: 1 gives 1000 ms, 5 is cut to 2000 ms.
                        // Without the header, or with no answer at all, the wait is 500 ms.
                        if (r && r->has_header("Retry-After"))
                            ms = std::min(2000, 1000 * std::atoi(r->get_header_value("Retry-After").c_str()));
                        std::lock_guard lock(mutex);
                        clients[i].notBefore = Clock::now() + std::chrono::milliseconds(ms);
                    };
                    httplib::Headers auth = {{"Authorization", "Bearer " + token}};
                    auto note = [&](const httplib::Result& r, Clock::time_point sent) {
                        if (!r) {
                            (r.error() == httplib::Error::Read ? counts.timeouts : counts.failedConnections)++;
                            http = connect();
                            backOff(r);
                            return false;
                        }
                        if (r->status == 503 || r->status == 429) backOff(r);
                        if (r->status == 503) {
                            if (++counts.unavailable == 1)
                                std::fprintf(stderr, "fault-clients: first 503: %s", r->body.c_str());
                            const long ms =
                                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
                            long seen = counts.slowest503Ms;
                            // Raises the maximum without a lock. A failed exchange reloads seen:
                            // with ms 70 and seen 40, if another thread stores 90 first, the loop
                            // ends and 90 stays.
                            while (ms > seen && !counts.slowest503Ms.compare_exchange_weak(seen, ms)) {
                            }
                        }
                        return true;
                    };
                    if (front) {
                        const auto sent = Clock::now();
                        auto r = http->Post(
                            "/v1/results", auth,
                            Json{{"ticket", front->ticket}, {"record", front->record}, {"claimed_score", front->score}}
                                .dump(),
                            "application/json");
                        // These three statuses are final and take the result off the queue. After
                        // anything else, or no answer, it stays at the front and the same ticket
                        // is posted again.
                        if (note(r, sent) && (r->status == 200 || r->status == 400 || r->status == 409)) {
                            if (r->status == 200) {
                                ++counts.acked;
                                std::lock_guard lock(acksMutex);
                                // Writes the score the server answered with, not the one claimed.
                                acks << front->ticket << " " << Json::parse(r->body)["score"].get<int>() << "\n";
                            } else {
                                ++counts.refused;
                                std::fprintf(stderr, "fault-clients: refused: %s\n", r->body.c_str());
                            }
                            std::lock_guard lock(mutex);
                            // Still the result that was posted: only this thread removes from this
                            // queue, and PlayMatches adds at the back.
                            clients[i].queue.pop_front();
                        }
                    }
                    if (wantTicket) {
                        const auto sent = Clock::now();
                        auto r = http->Post("/v1/tickets", auth, R"({"level": 1})", "application/json");
                        if (note(r, sent) && r->status == 201) {
                            ++counts.tickets;
                            std::lock_guard lock(mutex);
                            // Set together with the job under one lock, so PlayMatches cannot
                            // clear the flag before it is set.
                            clients[i].waiting = true;
                            jobs.push_back({i, Json::parse(r->body)});
                            jobsReady.notify_one();
                        }
                    }
                }
                if (!busy && Clock::now() >= stopAt) return;
                // Once no tickets are wanted, a pass may send nothing; the pause keeps the thread
                // from spinning while matches finish or delays run out.
                if (Clock::now() >= stopAt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    for (auto& t : network) t.join();
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so that the change cannot fall between PlayMatches testing its
        // condition and going to sleep, which would lose the wake-up and hang the join.
        stopPlaying = true;
    }
    jobsReady.notify_all();
    playerThread.join();
    long left = 0;
    // Needs no lock, as every other thread has been joined.
    for (const auto& c : clients) left += static_cast<long>(c.queue.size());
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "fault-clients: %zu clients, %.0f s: %ld tickets, %ld results acknowledged, %ld refused, %ld still queued; "
        "%ld answers 503 (slowest %ld ms), %ld connections refused, %ld requests whose connection closed (or stayed "
        "silent 10 s) before an answer\n",
        n, took, counts.tickets.load(), counts.acked.load(), counts.refused.load(), left, counts.unavailable.load(),
        counts.slowest503Ms.load(), counts.failedConnections.load(), counts.timeouts.load());
    // Succeeds only if no result is left queued and none was refused; 503s and lost connections
    // alone do not fail the run.
    return left == 0 && counts.refused == 0 ? 0 : 1;
}
