// The server's HTTP API under /v1/ (players, tickets, results, boards,
// content), /healthz and /metrics, on cpp-httplib.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "metrics.h"
#include "rate_limit.h"
#include "replay_pool.h"
#include "state/level_def.h"
#include "store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace server {

/// The level set results are replayed on: the file's text, its digest (what
/// tickets carry) and its levels.
struct LevelSet {
    std::string digest;
    std::vector<LevelDef> levels;
    const LevelDef* Find(std::int64_t level) const;
};

struct ApiSettings {
    std::string contentDir;  ///< empty: /v1/content answers 404
    std::string corsOrigin = "*";
    /// Behind a reverse proxy: the client's address is the last one the proxy
    /// added to X-Forwarded-For, not the connection's (which is the proxy's).
    bool trustForwardedFor = false;
    double addressRate = 50, addressBurst = 100;  ///< requests per second per client address
    double tokenRate = 5, tokenBurst = 20;        ///< writes per second per player
    std::chrono::minutes ticketLife{15};
    int contentMaxAge = 300;  ///< seconds a client may keep content without asking
};

class Api {
public:
    /// One answer: status, body, its type, extra headers.
    struct Reply;
    Api(ApiSettings settings, LevelSet levels, Store& store, ReplayPool& replays, Metrics& metrics);
    /// Puts the routes, the error answers and the headers every answer carries on `http`.
    void Mount(httplib::Server& http);

private:
    struct Player {
        std::string id, nickname;
    };
    Reply Route(const std::string& route, const httplib::Request& req);

    Reply CreatePlayer(const httplib::Request& req);
    Reply RenamePlayer(const httplib::Request& req);
    Reply CreateTicket(const httplib::Request& req);
    Reply SubmitResult(const httplib::Request& req);
    Reply Board(const httplib::Request& req);
    Reply AroundMe(const httplib::Request& req);
    Reply Content(const httplib::Request& req);
    Reply Health();

    /// The player the request's bearer token names; nothing when it names none.
    std::optional<Player> Authenticate(Connection& c, const httplib::Request& req);

    ApiSettings settings_;
    LevelSet levels_;
    Store& store_;
    ReplayPool& replays_;
    Metrics& metrics_;
    RateLimiter byAddress_, byToken_;

    struct CachedFile {
        std::int64_t mtime = 0, size = 0;
        std::string etag, body;
    };
    std::mutex contentMutex_;
    std::map<std::string, CachedFile> contentCache_;

public:
    /// A board's score counts at one version: each distinct score, highest
    /// first, with the entries above it.
    struct Counts {
        std::int64_t version = 0;
        std::int64_t size = 0;
        std::vector<std::pair<std::int64_t, std::int64_t>> above;  // score, entries with a higher score
        /// 1 + the entries with a higher score.
        std::int64_t Rank(std::int64_t score) const;
    };

private:
    /// The board's counts at `version`, read again when they are older.
    /// Null when the counts read are at another version (written meanwhile).
    std::shared_ptr<const Counts> CountsAt(Connection& c, const std::string& board, std::int64_t version);
    std::mutex countsMutex_;
    std::map<std::string, std::shared_ptr<const Counts>> counts_;
    /// Top pages' answers ("board|limit|offset"), each at the board's version it was read at.
    struct TopPage {
        std::int64_t version = -1;
        std::string body;
    };
    std::mutex topMutex_;
    std::map<std::string, TopPage> top_;
};

/// The internal name of a board named in the API ("weekly-level-7" becomes
/// the board of the week that started on the last Monday, 00:00 UTC, before
/// `now`); nothing for a name that is no board of `levels`.
std::optional<std::string> BoardKey(const std::string& name, const LevelSet& levels,
                                    std::chrono::system_clock::time_point now);

}  // namespace server
