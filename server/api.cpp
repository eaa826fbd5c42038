// The API's routes: each answers JSON with the right status, and a failure
// of the store is a 503 with nothing half-written (every write is one
// transaction).
#include "api.h"

#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "crypto.h"
#include "platform/files.h"
#include "platform/json.h"
#include "replay/match_record.h"
#include "requests.h"

namespace server {

using platform::Json;

struct Api::Reply {
    int status = 200;
    std::string body;
    std::string type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
};

namespace {

Api::Reply JsonReply(int status, const Json& value) {
    Api::Reply r;
    r.status = status;
    r.body = value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    return r;
}

Api::Reply JsonReply(int status, std::string body) {
    Api::Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Api::Reply Error(int status, const std::string& code, const std::string& message, const std::string& hint = "") {
    Json e = {{"code", code}, {"message", message}};
    if (!hint.empty()) e["hint"] = hint;
    return JsonReply(status, {{"error", e}});
}

Api::Reply Error(const RequestError& e) { return Error(e.status, e.code, e.message, e.hint); }

/// A query parameter as a whole number from min to max, `fallback` when absent.
std::optional<std::int64_t> QueryNumber(const httplib::Request& req, const char* name, std::int64_t fallback,
                                        std::int64_t min, std::int64_t max) {
    if (!req.has_param(name)) return fallback;
    const std::string v = req.get_param_value(name);
    if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::int64_t n = std::stoll(v);
    if (n < min || n > max) return std::nullopt;
    return n;
}

/// The address a request's rate limit counts against.
std::string ClientAddress(const httplib::Request& req, bool trustForwardedFor) {
    if (trustForwardedFor) {
        // The proxy appends the address it saw; what comes before it the client may have written.
        const std::string forwarded = req.get_header_value("X-Forwarded-For");
        const std::size_t comma = forwarded.rfind(',');
        std::string last = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
        last.erase(0, last.find_first_not_of(' '));
        if (!last.empty() && last.size() <= 64) return last;
    }
    return req.remote_addr;
}

std::string Bearer(const httplib::Request& req) {
    const std::string h = req.get_header_value("Authorization");
    static constexpr std::string_view kPrefix = "Bearer ";
    if (h.size() <= kPrefix.size() || h.compare(0, kPrefix.size(), kPrefix) != 0) return {};
    return h.substr(kPrefix.size());
}

// --- dates --------------------------------------------------------------------------

/// The civil date of a day number (days since 1970-01-01), as YYYY-MM-DD.
std::string CivilDate(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    // (64 bytes: room for any three 64-bit numbers, as the compiler checks)
    char b[64];
    std::snprintf(b, sizeof b, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                  static_cast<long long>(d));
    return b;
}

std::int64_t BoardSize(Connection& c, const std::string& board) {
    return c.Query("SELECT coalesce(sum(entries), 0) FROM board_score_counts WHERE board = $1", {board}).integer(0, 0);
}

std::int64_t RankOf(Connection& c, const std::string& board, std::int64_t score) {
    return 1 + c.Query("SELECT coalesce(sum(entries), 0) FROM board_score_counts WHERE board = $1 AND score > $2",
                       {board, std::to_string(score)})
                   .integer(0, 0);
}

std::string ContentType(const std::string& path) {
    auto ends = [&](const char* s) {
        const std::string_view e(s);
        return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".json")) return "application/json";
    if (ends(".png")) return "image/png";
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    if (ends(".webp")) return "image/webp";
    if (ends(".txt")) return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

}  // namespace

const LevelDef* LevelSet::Find(std::int64_t level) const {
    for (const auto& l : levels)
        if (l.level == level) return &l;
    return nullptr;
}

std::optional<std::string> BoardKey(const std::string& name, const LevelSet& levels,
                                    std::chrono::system_clock::time_point now) {
    if (name == "highest_level") return name;
    auto level = [&](std::string_view digits) -> bool {
        if (digits.empty() || digits.size() > 6 || digits[0] == '0' ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        return levels.Find(std::stoll(std::string(digits))) != nullptr;
    };
    const std::string_view n(name);
    if (n.starts_with("level-") && level(n.substr(6))) return name;
    if (n.starts_with("weekly-level-") && level(n.substr(13))) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
        std::int64_t days = seconds / 86400 - (seconds % 86400 < 0);
        days -= (days + 3) % 7;  // back to Monday (1970-01-01 was a Thursday)
        return name + "/" + CivilDate(days);
    }
    return std::nullopt;
}

Api::Api(ApiSettings settings, LevelSet levels, Store& store, ReplayPool& replays, Metrics& metrics)
    : settings_(std::move(settings)),
      levels_(std::move(levels)),
      store_(store),
      replays_(replays),
      metrics_(metrics),
      byAddress_(settings_.addressRate, settings_.addressBurst),
      byToken_(settings_.tokenRate, settings_.tokenBurst) {}

void Api::Mount(httplib::Server& http) {
    auto route = [this](const std::string& name) {
        return [this, name](const httplib::Request& req, httplib::Response& res) {
            const auto start = std::chrono::steady_clock::now();
            Reply reply;
            double retryAfter = 0;
            if (!byAddress_.Allow(ClientAddress(req, settings_.trustForwardedFor), start, &retryAfter)) {
                reply = Error(429, "rate_limited", "Too many requests from this address.");
                reply.headers.emplace_back("Retry-After", std::to_string(static_cast<int>(retryAfter) + 1));
            } else {
                try {
                    reply = Route(name, req);
                } catch (const StoreError& e) {
                    // The store's own message: no token or record is ever in a query's text.
                    std::fprintf(stderr, "%s: store error: %s\n", name.c_str(), e.what());
                    metrics_.StoreError();
                    reply = Error(503, "store_unavailable", "The leaderboard's store cannot be reached just now.",
                                  "Try again in a few seconds.");
                    reply.headers.emplace_back("Retry-After", "5");
                } catch (const std::exception&) {
                    reply = Error(500, "internal_error", "The server failed to answer this request.");
                }
            }
            res.status = reply.status;
            for (auto& [k, v] : reply.headers) res.set_header(k, v);
            if (reply.status != 304) res.set_content(reply.body, reply.type);
            metrics_.Request(name, reply.status,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        };
    };
    http.Post("/v1/players", route("POST /v1/players"));
    http.Put("/v1/players/me", route("PUT /v1/players/me"));
    http.Post("/v1/tickets", route("POST /v1/tickets"));
    http.Post("/v1/results", route("POST /v1/results"));
    http.Get(R"(/v1/boards/([^/]+)/around-me)", route("GET /v1/boards/{board}/around-me"));
    http.Get(R"(/v1/boards/([^/]+))", route("GET /v1/boards/{board}"));
    http.Get(R"(/v1/content/(.+))", route("GET /v1/content/{path}"));
    http.Get("/healthz", route("GET /healthz"));
    http.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(metrics_.Text([this] { return replays_.queueDepth(); }), "text/plain; version=0.0.4");
    });
    // Preflights from the web build's page, on any path.
    http.Options(R"(.*)", [this](const httplib::Request&, httplib::Response& res) {
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, If-None-Match");
        res.set_header("Access-Control-Max-Age", "600");
    });
    // What httplib answers by itself (no route, a body too large) gets the
    // same JSON error form.
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;  // a route's own error answer
        Reply e;
        if (res.status == 404)
            e = Error(404, "not_found", "There is nothing at this address.");
        else if (res.status == 413)
            e = Error(413, "too_large", "The request body is larger than the server takes.");
        else if (res.status == 405)
            e = Error(405, "method_not_allowed", "This address does not take this method.");
        else
            e = Error(res.status, "bad_request", "The request could not be read.");
        res.set_content(e.body, e.type);
    });
    const std::string origin = settings_.corsOrigin;
    http.set_post_routing_handler([origin](const httplib::Request&, httplib::Response& res) {
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Access-Control-Expose-Headers", "ETag, Retry-After");
        if (origin != "*") res.set_header("Vary", "Origin");
        res.set_header("X-Content-Type-Options", "nosniff");
    });
}

Api::Reply Api::Route(const std::string& route, const httplib::Request& req) {
    if (route == "POST /v1/players") return CreatePlayer(req);
    if (route == "PUT /v1/players/me") return RenamePlayer(req);
    if (route == "POST /v1/tickets") return CreateTicket(req);
    if (route == "POST /v1/results") return SubmitResult(req);
    if (route == "GET /v1/boards/{board}") return Board(req);
    if (route == "GET /v1/boards/{board}/around-me") return AroundMe(req);
    if (route == "GET /v1/content/{path}") return Content(req);
    return Health();
}

std::optional<Api::Player> Api::Authenticate(Connection& c, const httplib::Request& req) {
    const std::string token = Bearer(req);
    if (token.empty() || token.size() > 200) return std::nullopt;
    Rows rows = c.Query("SELECT id, nickname FROM players WHERE token_hash = $1", {Sha256Hex(token)});
    if (rows.size() != 1) return std::nullopt;
    return Player{rows.text(0, 0), rows.text(0, 1)};
}

namespace {
Api::Reply Unauthorized() {
    return Error(401, "unauthorized", "This request needs a player's token.",
                 "Send \"Authorization: Bearer <token>\" with the token POST /v1/players gave.");
}
}  // namespace

// --- players ------------------------------------------------------------------------
Api::Reply Api::CreatePlayer(const httplib::Request& req) {
    auto body = ParsePlayerBody(req.body, false);
    if (auto* e = std::get_if<RequestError>(&body)) return Error(*e);
    const std::string nickname =
        std::get<PlayerBody>(body).nickname.value_or("Player " + std::to_string(1000 + RandomSeed() % 9000));
    const std::string id = RandomUuid();
    const std::string token = RandomToken(24);
    Store::Lease c = store_.Acquire();
    c->Query("INSERT INTO players (id, token_hash, nickname) VALUES ($1, $2, $3)", {id, Sha256Hex(token), nickname});
    return JsonReply(201, {{"player_id", id}, {"token", token}, {"nickname", nickname}});
}

Api::Reply Api::RenamePlayer(const httplib::Request& req) {
    Store::Lease c = store_.Acquire();
    auto player = Authenticate(*c, req);
    if (!player) return Unauthorized();
    double retry = 0;
    if (!byToken_.Allow(player->id, std::chrono::steady_clock::now(), &retry))
        return Error(429, "rate_limited", "Too many requests from this player.");
    auto body = ParsePlayerBody(req.body, true);
    if (auto* e = std::get_if<RequestError>(&body)) return Error(*e);
    const std::string clean = *std::get<PlayerBody>(body).nickname;
    // The entries carry the name too (a page is read from the board's index
    // alone), and their boards' versions rise, as a result's do, so that no
    // server answers a page it keeps with the old name. The rows are taken in
    // a result's order: the player's first, the versions last, in board order.
    InTransaction(*c, [&] {
        c->Query("UPDATE players SET nickname = $2 WHERE id = $1", {player->id, clean});
        Rows boards =
            c->Query("UPDATE board_entries SET nickname = $2 WHERE player_id = $1 AND nickname <> $2 RETURNING board",
                     {player->id, clean});
        std::vector<std::string> names;
        for (int i = 0; i < boards.size(); ++i) names.push_back(boards.text(i, 0));
        std::sort(names.begin(), names.end());
        for (const auto& board : names)
            c->Query("UPDATE board_versions SET version = version + 1 WHERE board = $1", {board});
    });
    return JsonReply(200, {{"player_id", player->id}, {"nickname", clean}});
}

// --- tickets ------------------------------------------------------------------------
Api::Reply Api::CreateTicket(const httplib::Request& req) {
    Store::Lease c = store_.Acquire();
    auto player = Authenticate(*c, req);
    if (!player) return Unauthorized();
    if (!byToken_.Allow(player->id, std::chrono::steady_clock::now()))
        return Error(429, "rate_limited", "Too many requests from this player.");
    auto body = ParseTicketBody(req.body);
    if (auto* e = std::get_if<RequestError>(&body)) return Error(*e);
    const std::int64_t n = std::get<TicketBody>(body).level;
    if (!levels_.Find(n))
        return Error(404, "unknown_level", "The server's level set has no level " + std::to_string(n) + ".");
    const std::string id = RandomToken(18);
    const std::uint32_t seed = RandomSeed();
    Rows rows = c->Query(
        "INSERT INTO tickets (id, player_id, level, seed, levels_digest, expires_at) "
        "VALUES ($1, $2, $3, $4, $5, now() + make_interval(mins => $6)) "
        "RETURNING to_char(expires_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')",
        {id, player->id, std::to_string(n), std::to_string(seed), levels_.digest,
         std::to_string(settings_.ticketLife.count())});
    return JsonReply(201, {{"ticket", id},
                           {"level", n},
                           {"seed", seed},
                           {"levels_digest", levels_.digest},
                           {"expires_at", rows.text(0, 0)}});
}

// --- results ------------------------------------------------------------------------
Api::Reply Api::SubmitResult(const httplib::Request& req) {
    std::optional<Player> player;
    {
        Store::Lease c = store_.Acquire();
        player = Authenticate(*c, req);
    }
    if (!player) return Unauthorized();
    if (!byToken_.Allow(player->id, std::chrono::steady_clock::now()))
        return Error(429, "rate_limited", "Too many requests from this player.");
    auto body = ParseResultBody(req.body);
    if (auto* e = std::get_if<RequestError>(&body)) return Error(*e);
    const std::string& ticketId = std::get<ResultBody>(body).ticket;
    const std::string& recordText = std::get<ResultBody>(body).record;
    const std::int64_t claimed = std::get<ResultBody>(body).claimedScore;
    const std::string recordHash = Sha256Hex(recordText);

    struct Ticket {
        std::int64_t level = 0, seed = 0;
        std::string digest;
        bool expired = false, used = false;
        std::string usedHash;
    };
    auto loadTicket = [&](Connection& c) -> std::optional<Ticket> {
        Rows t = c.Query(
            "SELECT level, seed, levels_digest, expires_at < now(), used_at IS NOT NULL, coalesce(record_hash, '') "
            "FROM tickets WHERE id = $1 AND player_id = $2",
            {ticketId, player->id});
        if (t.size() != 1) return std::nullopt;
        return Ticket{t.integer(0, 0), t.integer(0, 1), t.text(0, 2), t.boolean(0, 3), t.boolean(0, 4), t.text(0, 5)};
    };
    // The answer for a used ticket from what was kept when it was used.
    auto answerUsed = [&](Connection& c) -> Reply {
        Rows t = c.Query("SELECT level, score, completed, claimed_score FROM tickets WHERE id = $1", {ticketId});
        const std::int64_t level = t.integer(0, 0), score = t.integer(0, 1);
        const std::string board = "level-" + std::to_string(level);
        Rows mine = c.Query("SELECT score FROM board_entries WHERE board = $1 AND player_id = $2", {board, player->id});
        const std::int64_t best = mine.size() ? mine.integer(0, 0) : score;
        return JsonReply(
            200, {{"ticket", ticketId},
                  {"level", level},
                  {"score", score},
                  {"completed", t.boolean(0, 2)},
                  {"claimed_score_matched", t.integer(0, 3) == score},
                  {"placement", {{"board", board}, {"rank", RankOf(c, board, best)}, {"size", BoardSize(c, board)}}}});
    };

    std::optional<Ticket> ticket;
    {
        Store::Lease c = store_.Acquire();
        ticket = loadTicket(*c);
        if (!ticket) return Error(404, "unknown_ticket", "This player has no such ticket.");
        if (ticket->used) {
            if (ticket->usedHash == recordHash) return answerUsed(*c);
            return Error(409, "ticket_used", "This ticket has already counted a result with another record.");
        }
        if (ticket->expired)
            return Error(409, "ticket_expired", "This ticket has expired; a result must come within 15 minutes.",
                         "Ask for a new ticket when the next match starts.");
    }

    auto invalid = [](const std::string& why) {
        return Error(400, "record_invalid", "The record does not replay: " + why + ".");
    };
    std::string why;
    auto record = replay::ReadMatchRecord(recordText, &why);
    if (!record) return invalid(why);
    if (record->seed != static_cast<std::uint32_t>(ticket->seed))
        return invalid("its seed is not the ticket's (a foreign seed)");
    if (record->level != ticket->level)
        return invalid("it is of level " + std::to_string(record->level) + ", the ticket of level " +
                       std::to_string(ticket->level));
    if (record->levelsDigest != ticket->digest) return invalid("it was played on another level set than the ticket's");
    const LevelDef* level = levels_.Find(ticket->level);
    if (!level || ticket->digest != levels_.digest)
        return Error(409, "ticket_stale", "The server's levels changed since this ticket was issued.",
                     "Ask for a new ticket.");

    const ReplayOutcome outcome = replays_.Replay(FormatLevel(*level), recordText);
    switch (outcome.kind) {
        case ReplayOutcome::Kind::Busy:
            metrics_.Replay(0, "busy");
            return Error(503, "replays_busy", "Every replay worker is busy.", "Send the result again shortly.");
        case ReplayOutcome::Kind::Failed:
            metrics_.Replay(outcome.seconds, "failed");
            return invalid(outcome.reason);
        case ReplayOutcome::Kind::TimedOut: {
            // Not the record's fault as far as anyone can tell: the same
            // record on a less busy server may well replay. The ticket stays
            // unused for the retry.
            metrics_.Replay(outcome.seconds, "timed_out");
            Reply busy = Error(503, "replay_timed_out", "The replay of this result ran out of time.",
                               "Send the result again later.");
            busy.headers.emplace_back("Retry-After", "30");
            return busy;
        }
        case ReplayOutcome::Kind::Refused:
            metrics_.Replay(outcome.seconds, "refused");
            return invalid(outcome.reason);
        case ReplayOutcome::Kind::Replayed:
            metrics_.Replay(outcome.seconds, outcome.completed ? "completed" : "failed_mission");
            break;
    }

    Store::Lease c = store_.Acquire();
    const std::string levelBoard = "level-" + std::to_string(ticket->level);
    const auto weekly = BoardKey("weekly-" + levelBoard, levels_, std::chrono::system_clock::now());
    bool raced = false;
    InTransaction(*c, [&] {
        // One result of a player at a time: the player's row is the lock (and
        // its nickname, read under it, the one a rename will not miss).
        const std::string nickname =
            c->Query("SELECT nickname FROM players WHERE id = $1 FOR UPDATE", {player->id}).text(0, 0);
        Rows used = c->Query(
            "UPDATE tickets SET used_at = now(), record_hash = $2, score = $3, completed = $4, claimed_score = $5 "
            "WHERE id = $1 AND used_at IS NULL",
            {ticketId, recordHash, std::to_string(outcome.score), outcome.completed ? "true" : "false",
             std::to_string(claimed)});
        if (used.changed() != 1) {
            raced = true;  // another request used it first; answered below
            return;
        }
        std::vector<std::pair<std::string, std::int64_t>> entries = {{levelBoard, outcome.score},
                                                                     {*weekly, outcome.score}};
        if (outcome.completed) entries.emplace_back("highest_level", ticket->level);
        // The score counts' rows are changed in (board, score) order, so two
        // results never wait for each other's rows the other way round.
        std::vector<std::tuple<std::string, std::int64_t, int>> counts;
        for (const auto& [board, score] : entries) {
            Rows old =
                c->Query("SELECT score FROM board_entries WHERE board = $1 AND player_id = $2", {board, player->id});
            if (old.size() == 0) {
                c->Query(
                    "INSERT INTO board_entries (board, player_id, score, achieved_at, nickname) "
                    "VALUES ($1, $2, $3, now(), $4)",
                    {board, player->id, std::to_string(score), nickname});
                counts.emplace_back(board, score, +1);
            } else if (old.integer(0, 0) < score) {
                c->Query("UPDATE board_entries SET score = $3, achieved_at = now() WHERE board = $1 AND player_id = $2",
                         {board, player->id, std::to_string(score)});
                counts.emplace_back(board, old.integer(0, 0), -1);
                counts.emplace_back(board, score, +1);
            }
        }
        std::sort(counts.begin(), counts.end());
        for (const auto& [board, score, delta] : counts) {
            if (delta > 0)
                c->Query(
                    "INSERT INTO board_score_counts (board, score, entries) VALUES ($1, $2, 1) "
                    "ON CONFLICT (board, score) DO UPDATE SET entries = board_score_counts.entries + 1",
                    {board, std::to_string(score)});
            else
                c->Query("UPDATE board_score_counts SET entries = entries - 1 WHERE board = $1 AND score = $2",
                         {board, std::to_string(score)});
        }
    });
    if (raced) {
        ticket = loadTicket(*c);
        if (ticket && ticket->usedHash == recordHash) return answerUsed(*c);
        return Error(409, "ticket_used", "This ticket has already counted a result with another record.");
    }
    return answerUsed(*c);
}

// --- boards -------------------------------------------------------------------------
namespace {

// A page of a board in one statement, so that its entries, their ranks and the
// board's size come from one snapshot: `page` (player_id, score, achieved_at,
// nickname) is defined by the caller; the rest ranks it from the score counts (1 + the
// entries above the page's best score, plus those between it and each score)
// and sizes the board. Rows: size, player_id, nickname, score, rank, and
// `mine` (whether the entry is the asking player's), in board order; none for
// an empty page.
std::string RankedPage(const std::string& page, const std::string& mine) {
    return "WITH " + page +
           ", span AS (SELECT max(score) AS best, min(score) AS worst FROM page)"
           ", totals AS (SELECT coalesce(sum(entries), 0) AS size,"
           "   coalesce(sum(entries) FILTER (WHERE score > (SELECT best FROM span)), 0) AS above"
           "   FROM board_score_counts WHERE board = $1)"
           ", ranks AS (SELECT score, 1 + (SELECT above FROM totals) +"
           "   coalesce(sum(entries) OVER (ORDER BY score DESC ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0)"
           "   AS rank FROM board_score_counts"
           "   WHERE board = $1 AND score BETWEEN (SELECT worst FROM span) AND (SELECT best FROM span))"
           " SELECT (SELECT size FROM totals), p.player_id, p.nickname, p.score, r.rank, " +
           mine +
           " FROM page p JOIN ranks r ON r.score = p.score"
           " ORDER BY -p.score, p.achieved_at, p.player_id";
}

// The same page with the board's version instead of sizes and ranks, which
// come from the counts the server keeps at that version. Rows: version,
// player_id, nickname, score, 0, mine, in board order.
std::string VersionedPage(const std::string& page, const std::string& mine) {
    return "WITH " + page +
           " SELECT coalesce((SELECT version FROM board_versions WHERE board = $1), 0), p.player_id, p.nickname,"
           " p.score, 0, " +
           mine +
           " FROM page p"
           " ORDER BY -p.score, p.achieved_at, p.player_id";
}

const std::string kTopPage =
    "page AS (SELECT player_id, score, achieved_at, nickname FROM board_entries WHERE board = $1 "
    "ORDER BY -score, achieved_at, player_id LIMIT $2 OFFSET $3)";

// The player whose token hashes to $2, their entry, the entries before it in
// board order (score down, then earlier, then by id), nearest first, and
// those after it: ranges of the index on (board, -score, achieved_at,
// player_id) read from the player's place.
const std::string kAroundPage =
    "asking AS (SELECT id FROM players WHERE token_hash = $2)"
    ", me AS (SELECT e.score, e.achieved_at, e.player_id, e.nickname FROM board_entries e"
    "   JOIN asking a ON a.id = e.player_id"
    "   WHERE e.board = $1)"
    ", above AS (SELECT x.* FROM me, LATERAL (SELECT e.player_id, e.score, e.achieved_at, e.nickname FROM "
    "board_entries e"
    "   WHERE e.board = $1 AND (-e.score, e.achieved_at, e.player_id) < (-me.score, me.achieved_at, me.player_id)"
    "   ORDER BY -e.score DESC, e.achieved_at DESC, e.player_id DESC LIMIT $3) x)"
    ", below AS (SELECT x.* FROM me, LATERAL (SELECT e.player_id, e.score, e.achieved_at, e.nickname FROM "
    "board_entries e"
    "   WHERE e.board = $1 AND (-e.score, e.achieved_at, e.player_id) > (-me.score, me.achieved_at, me.player_id)"
    "   ORDER BY -e.score, e.achieved_at, e.player_id LIMIT $3) x)"
    ", page AS (SELECT * FROM above UNION ALL SELECT player_id, score, achieved_at, nickname FROM me"
    "   UNION ALL SELECT * FROM below)";

// The player's own entry alone (a rank asked for with radius 0), without the
// ranges around it.
const std::string kMinePage =
    "asking AS (SELECT id FROM players WHERE token_hash = $2)"
    ", page AS (SELECT e.player_id, e.score, e.achieved_at, e.nickname FROM board_entries e"
    "   JOIN asking a ON a.id = e.player_id WHERE e.board = $1)";

struct Entry {
    std::int64_t rank = 0;
    std::string player, nickname;
    std::int64_t score = 0;
};

/// A connection of the pool for a read, borrowed only if it needs one beyond
/// its statements of the read pipeline (a board's counts read again, an empty
/// page's board size, the token of a player without an entry).
class OnDemand {
public:
    explicit OnDemand(Store& store) : store_(store) {}
    Connection& operator*() {
        if (!lease_) lease_.emplace(store_.Acquire());
        return **lease_;
    }

private:
    Store& store_;
    std::optional<Store::Lease> lease_;
};

/// A page's entries, the board's size and which entry is the asking player's.
struct Page {
    std::int64_t version = -1;  // the board's version it was ranked at; -1: ranked by the store
    std::int64_t size = 0;
    std::vector<Entry> entries;
    int mine = -1;  // the asking player's entry among them
};

std::string Quoted(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

// A board's answer, written out directly (the reads' hottest path): the same
// text as the JSON library's, keys in its order.
std::string BoardAnswer(const std::string& board, const Page& page, bool withMe) {
    std::string out = "{\"board\":" + Quoted(board) + ",\"entries\":[";
    for (std::size_t i = 0; i < page.entries.size(); ++i) {
        const Entry& e = page.entries[i];
        if (i > 0) out += ',';
        out += "{\"nickname\":" + Quoted(e.nickname) + ",\"player_id\":" + Quoted(e.player) +
               ",\"rank\":" + std::to_string(e.rank) + ",\"score\":" + std::to_string(e.score) + "}";
    }
    out += "]";
    if (withMe) {
        if (page.mine < 0) {
            out += ",\"me\":null";
        } else {
            const Entry& me = page.entries[static_cast<std::size_t>(page.mine)];
            out += ",\"me\":{\"rank\":" + std::to_string(me.rank) + ",\"score\":" + std::to_string(me.score) + "}";
        }
    }
    out += ",\"size\":" + std::to_string(page.size) + "}\n";
    return out;
}

}  // namespace

std::int64_t Api::Counts::Rank(std::int64_t score) const {
    // `above` is ordered by score, highest first; a score no entry holds
    // has the entries above the next lower one that some entry holds.
    const auto at = std::lower_bound(above.begin(), above.end(), score,
                                     [](const auto& entry, std::int64_t s) { return entry.first > s; });
    return (at == above.end() ? size : at->second) + 1;
}

std::shared_ptr<const Api::Counts> Api::CountsAt(Connection& c, const std::string& board, std::int64_t version) {
    {
        std::lock_guard lock(countsMutex_);
        auto it = counts_.find(board);
        if (it != counts_.end() && it->second->version == version) return it->second;
    }
    Rows rows = c.Query(
        "SELECT coalesce((SELECT version FROM board_versions WHERE board = $1), 0), score, entries "
        "FROM board_score_counts WHERE board = $1 AND entries > 0 ORDER BY score DESC",
        {board});
    auto counts = std::make_shared<Counts>();
    counts->version = rows.size() > 0 ? rows.integer(0, 0) : -1;
    std::int64_t above = 0;
    for (int i = 0; i < rows.size(); ++i) {
        counts->above.emplace_back(rows.integer(i, 1), above);
        above += rows.integer(i, 2);
    }
    counts->size = above;
    if (rows.size() == 0) return nullptr;  // (an empty board: ranked by the store)
    {
        std::lock_guard lock(countsMutex_);
        if (counts_.size() > 10000) counts_.clear();  // boards come and go each week
        auto& kept = counts_[board];
        if (!kept || kept->version < counts->version) kept = counts;
    }
    if (counts->version != version) return nullptr;
    return counts;
}

namespace {

/// Reads a page (`fetch`: a versioned page's rows) and ranks it from the
/// counts the server keeps while the board's version stands, else (a result
/// came in between reading the page and reading the counts, again and again)
/// has the store rank it in one statement (`ranked`).
template <typename Fetch, typename Ranked, typename CountsAt>
Page ReadPage(Fetch&& fetch, Ranked&& ranked, CountsAt&& countsAt) {
    Page page;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Rows rows = fetch();
        if (rows.size() == 0) return page;  // the caller sizes an empty page
        auto counts = countsAt(rows.integer(0, 0));
        if (!counts) continue;
        page.version = counts->version;
        page.size = counts->size;
        for (int i = 0; i < rows.size(); ++i) {
            page.entries.push_back(
                {counts->Rank(rows.integer(i, 3)), rows.text(i, 1), rows.text(i, 2), rows.integer(i, 3)});
            if (rows.boolean(i, 5)) page.mine = i;
        }
        return page;
    }
    Rows rows = ranked();
    for (int i = 0; i < rows.size(); ++i) {
        page.size = rows.integer(i, 0);
        page.entries.push_back({rows.integer(i, 4), rows.text(i, 1), rows.text(i, 2), rows.integer(i, 3)});
        if (rows.boolean(i, 5)) page.mine = i;
    }
    return page;
}

}  // namespace

Api::Reply Api::Board(const httplib::Request& req) {
    const std::string name = req.matches[1];
    const auto key = BoardKey(name, levels_, std::chrono::system_clock::now());
    if (!key) return Error(404, "unknown_board", "There is no board \"" + platform::ShownJson(name, 40) + "\".");
    const auto limit = QueryNumber(req, "limit", 10, 1, 100);
    const auto offset = QueryNumber(req, "offset", 0, 0, 10000);
    if (!limit || !offset)
        return Error(400, "bad_parameter", "\"limit\" must be 1 to 100 and \"offset\" 0 to 10000.",
                     "Further down a board, ask around a player instead.");
    const std::string cacheKey = *key + "|" + name + "|" + std::to_string(*limit) + "|" + std::to_string(*offset);
    // Everyone asks for the same top pages: an answer made at the board's
    // version stands while the version does, so it costs one probe of it.
    static const std::string probe = "SELECT coalesce((SELECT version FROM board_versions WHERE board = $1), 0)";
    const std::int64_t version = store_.Read(probe, {*key}).integer(0, 0);
    {
        std::lock_guard lock(topMutex_);
        auto it = top_.find(cacheKey);
        if (it != top_.end() && it->second.version == version) return JsonReply(200, it->second.body);
    }
    static const std::string versioned = VersionedPage(kTopPage, "false"), ranked = RankedPage(kTopPage, "false");
    const std::vector<Param> params = {*key, std::to_string(*limit), std::to_string(*offset)};
    OnDemand c(store_);
    Page page = ReadPage([&] { return store_.Read(versioned, params); }, [&] { return store_.Read(ranked, params); },
                         [&](std::int64_t v) { return CountsAt(*c, *key, v); });
    if (page.entries.empty()) page.size = BoardSize(*c, *key);
    const std::string body = BoardAnswer(name, page, false);
    if (page.version >= 0) {
        std::lock_guard lock(topMutex_);
        if (top_.size() > 10000) top_.clear();  // boards come and go each week
        auto& kept = top_[cacheKey];
        if (kept.version < page.version) kept = {page.version, body};
    }
    return JsonReply(200, body);
}

Api::Reply Api::AroundMe(const httplib::Request& req) {
    const std::string name = req.matches[1];
    const std::string token = Bearer(req);
    if (token.empty() || token.size() > 200) return Unauthorized();
    const auto key = BoardKey(name, levels_, std::chrono::system_clock::now());
    const auto radius = QueryNumber(req, "radius", 5, 0, 50);
    OnDemand c(store_);
    // The player, their place and the entries around it in one statement; a
    // token that names nobody is told from a player without an entry (and
    // from a bad board or radius, which it comes before) only then.
    Page page;
    if (key && radius) {
        static const std::string mine = "p.player_id = (SELECT id FROM asking)";
        static const std::string versioned = VersionedPage(kAroundPage, mine), ranked = RankedPage(kAroundPage, mine);
        static const std::string versionedMine = VersionedPage(kMinePage, mine),
                                 rankedMine = RankedPage(kMinePage, mine);
        std::vector<Param> params = {*key, Sha256Hex(token)};
        if (*radius > 0) params.emplace_back(std::to_string(*radius));
        const std::string& fetch = *radius > 0 ? versioned : versionedMine;
        const std::string& fallback = *radius > 0 ? ranked : rankedMine;
        page = ReadPage([&] { return store_.Read(fetch, params); }, [&] { return store_.Read(fallback, params); },
                        [&](std::int64_t version) { return CountsAt(*c, *key, version); });
    }
    if (page.mine < 0) {
        if (!Authenticate(*c, req)) return Unauthorized();
        if (!key) return Error(404, "unknown_board", "There is no board \"" + platform::ShownJson(name, 40) + "\".");
        if (!radius) return Error(400, "bad_parameter", "\"radius\" must be 0 to 50.");
        return JsonReply(200,
                         {{"board", name}, {"size", BoardSize(*c, *key)}, {"me", nullptr}, {"entries", Json::array()}});
    }
    return JsonReply(200, BoardAnswer(name, page, true));
}

// --- content ------------------------------------------------------------------------
Api::Reply Api::Content(const httplib::Request& req) {
    const std::string path = req.matches[1];
    // Plain names only: no "..", no hidden files, no empty parts, no escapes.
    bool ok = !settings_.contentDir.empty() && path.size() <= 200;
    std::size_t depth = 0;
    for (std::size_t start = 0; ok && start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        ok = !part.empty() && part[0] != '.' && ++depth <= 8 &&
             part.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
                 std::string::npos;
        start = end + 1;
    }
    if (!ok) return Error(404, "not_found", "There is no such content.");
    const std::string file = settings_.contentDir + "/" + path;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Error(404, "not_found", "There is no such content.");
    CachedFile cached;
    {
        std::lock_guard lock(contentMutex_);
        auto it = contentCache_.find(path);
        if (it != contentCache_.end() && it->second.mtime == st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec &&
            it->second.size == st.st_size)
            cached = it->second;
    }
    if (cached.etag.empty()) {
        std::string error;
        auto body = platform::ReadFileLimited(file, 8 << 20, error);
        if (!body) return Error(404, "not_found", "There is no such content.");
        cached = {st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, st.st_size,
                  "\"" + Sha256Hex(*body).substr(0, 32) + "\"", std::move(*body)};
        std::lock_guard lock(contentMutex_);
        if (contentCache_.size() > 1000) contentCache_.clear();
        contentCache_[path] = cached;
    }
    Reply reply;
    reply.headers = {{"ETag", cached.etag},
                     {"Cache-Control", "public, max-age=" + std::to_string(settings_.contentMaxAge)}};
    const std::string match = req.get_header_value("If-None-Match");
    if (!match.empty() && (match == cached.etag || match == "*" || match.find(cached.etag) != std::string::npos)) {
        reply.status = 304;
        return reply;
    }
    reply.body = std::move(cached.body);
    reply.type = ContentType(path);
    return reply;
}

Api::Reply Api::Health() {
    Store::Lease c = store_.Acquire(std::chrono::milliseconds(500));
    c->Query("SELECT 1");
    return JsonReply(200, {{"status", "ok"}});
}

}  // namespace server
