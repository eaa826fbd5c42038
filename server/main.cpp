// keoburst-server: the global leaderboard. Results are replayed, not trusted;
// the store is PostgreSQL; the content folder serves the remote record and
// the advert units.
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "api.h"
#include "crypto.h"
#include "platform/files.h"
#include "replay_pool.h"
#include "store.h"

namespace {

httplib::Server* gServer = nullptr;

void OnSignal(int) {
    // stop() only sets a flag and shuts the listening socket: safe here.
    if (gServer) gServer->stop();
}

std::string Self() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

/// The level set beside an installed binary (sbin/../share/keoburst-server),
/// else the source tree's.
std::string DefaultLevels(const std::string& self) {
    std::error_code ec;
    const auto installed =
        std::filesystem::path(self).parent_path().parent_path() / "share/keoburst-server/levels.json";
    if (!self.empty() && std::filesystem::is_regular_file(installed, ec)) return installed.string();
    return KEOBURST_DEFAULT_LEVELS;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--replay-worker") return server::RunReplayWorker();

    CLI::App cli{"keoburst-server: the Keo Burst leaderboard, which replays every result it counts"};
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string database = "dbname=keoburst";
    const std::string self = Self();
    std::string levelsFile = DefaultLevels(self);
    server::ApiSettings api;
    int threads = 64;
    int connections = 16;
    int readConnections = 4;
    server::ReplayPoolSettings replays;
    replays.workers = std::max(1u, std::thread::hardware_concurrency() / 2);
    int replayTimeoutMs = 2000;
    bool reusePort = false;
    int bodyLimit = 2 << 20;
    cli.add_option("--host", host, "Address to listen on (default 127.0.0.1)");
    cli.add_option("--port", port, "Port to listen on; 0 picks a free one (default 8080)")->check(CLI::Range(0, 65535));
    cli.add_option("--database", database,
                   "libpq connection string (default \"dbname=keoburst\"; a password goes in PGPASSFILE, not here)");
    cli.add_option("--levels", levelsFile, "The level set results are replayed on")->check(CLI::ExistingFile);
    cli.add_option("--content", api.contentDir, "Folder served under /v1/content/ (none by default)")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--cors-origin", api.corsOrigin, "Access-Control-Allow-Origin of every answer (default *)");
    cli.add_flag("--trust-forwarded-for", api.trustForwardedFor,
                 "Count rate limits by the last address in X-Forwarded-For (only behind a reverse proxy that sets it)");
    cli.add_option("--threads", threads, "Connections served at once (default 64)")->check(CLI::Range(1, 4096));
    cli.add_option("--store-connections", connections, "PostgreSQL connections lent to requests (default 16)")
        ->check(CLI::Range(1, 512));
    cli.add_option(
           "--read-connections", readConnections,
           "PostgreSQL connections the boards' reads are pipelined on (default 4; 0: reads borrow from the others)")
        ->check(CLI::Range(0, 64));
    cli.add_option("--replay-workers", replays.workers, "Replay worker processes (default: half the cores)")
        ->check(CLI::Range(1, 256));
    cli.add_option("--replay-queue", replays.maxQueue, "Results waiting for a worker before 503 (default 64)")
        ->check(CLI::Range(0, 100000));
    cli.add_option("--replay-timeout-ms", replayTimeoutMs, "Wall time one replay may take (default 2000)")
        ->check(CLI::Range(10, 60000));
    cli.add_option("--address-rate", api.addressRate, "Requests per second per client address (default 50)");
    cli.add_option("--address-burst", api.addressBurst, "Burst per client address (default 100)");
    cli.add_option("--token-rate", api.tokenRate, "Writes per second per player (default 5)");
    cli.add_option("--token-burst", api.tokenBurst, "Burst per player (default 20)");
    cli.add_option("--body-limit", bodyLimit, "Largest request body in bytes (default 2097152)")
        ->check(CLI::Range(1024, 16 << 20));
    cli.add_flag("--reuse-port", reusePort, "Share the port with other server processes (SO_REUSEPORT)");
    CLI11_PARSE(cli, argc, argv);

    if (::geteuid() == 0) {
        std::fputs("keoburst-server: refusing to run as root; start it as its own user\n", stderr);
        return 1;
    }
    std::string error;
    auto levelsText = platform::ReadFileLimited(levelsFile, 1 << 20, error);
    auto levels = levelsText ? ParseLevelSet(*levelsText, &error) : std::nullopt;
    if (!levels) {
        std::fprintf(stderr, "keoburst-server: %s: %s\n", levelsFile.c_str(), error.c_str());
        return 1;
    }
    // Workers are started before any thread exists, and again only by spawn.
    replays.program = self;
    replays.timeout = std::chrono::milliseconds(replayTimeoutMs);
    server::ReplayPool pool(replays);

    server::Store store(database, connections, readConnections);
    try {
        const int version = store.Migrate();
        std::fprintf(stderr, "keoburst-server: schema version %d\n", version);
    } catch (const server::StoreError& e) {
        std::fprintf(stderr, "keoburst-server: the store: %s\n", e.what());
        return 1;
    }

    server::Metrics metrics;
    server::Api routes(api, {server::Sha256Hex(*levelsText), std::move(*levels)}, store, pool, metrics);
    httplib::Server http;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http.set_payload_max_length(static_cast<std::size_t>(bodyLimit));
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);
    http.set_keep_alive_timeout(5);
    http.set_keep_alive_max_count(1000);
    // An answer goes out in more than one write (head, body): without this,
    // the body waits for the client to acknowledge the head (40 ms).
    http.set_tcp_nodelay(true);
    // The listening socket is noted as it is made: cpp-httplib listens with a
    // backlog of 5, which drops the connections of a crowd arriving at once
    // (each then waits a second or three to try again).
    socket_t listening = INVALID_SOCKET;
    http.set_socket_options([reusePort, &listening](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (reusePort) ::setsockopt(sock, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
        listening = sock;
    });
    // One line a request: no header, no body (tokens and records stay out of the log).
    // Written in one write(2): no lock on stderr for the threads to queue on.
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        char line[512];
        const int n =
            std::snprintf(line, sizeof line, "%.16s %.400s %d\n", req.method.c_str(), req.path.c_str(), res.status);
        if (n > 0) {
            const ssize_t written = ::write(STDERR_FILENO, line, std::min<std::size_t>(n, sizeof line - 1));
            (void)written;  // a line the log cannot take is dropped
        }
    });
    routes.Mount(http);

    gServer = &http;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    const int bound = port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
    if (bound < 0) {
        std::fprintf(stderr, "keoburst-server: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    if (listening != INVALID_SOCKET) ::listen(listening, SOMAXCONN);
    std::printf("keoburst-server: listening on http://%s:%d\n", host.c_str(), bound);
    std::fflush(stdout);
    http.listen_after_bind();
    std::fputs("keoburst-server: stopped\n", stderr);
    return 0;
}
