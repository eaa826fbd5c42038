// A fake of the leaderboard server for tests: the routes the game calls,
// answered from memory by the same rules as the real server's contract
// (registration, tokens, tickets used once, a result counted once per ticket,
// boards). It answers plain requests, so the same fake serves FakeHttp in
// logic tests (AnswerFake) and a cpp-httplib server on 127.0.0.1 for runs of
// the real binary (Serve). It does not replay records: a test says how the
// next results are judged.
#pragma once

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "doubles/fake_http.h"
#include "platform/json.h"

namespace test_support {

// Answers the leaderboard routes from in-memory maps, so a test can take a client through
// registration, ticket and result. Both adapters, the FakeHttp handler and the cpp-httplib routes,
// end in Handle, which holds the mutex for the whole request. A request passes the body check and
// the injected failure first; registration and the plain board need no token, the other routes do.
// A ticket belongs to the player whose token asked for it, and an accepted result can raise that
// player's level on the board. Tests steer the answers through the public fields and read there
// what arrived.
class FakeBoardServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };
    // One accepted submission; `player` holds the player id, not the token.
    struct Result {
        std::string ticket;
        std::string record;
        std::int64_t claimedScore = 0;
        std::string player;
    };

    /// Answers one request; `auth` is the Authorization header's value.
    Answer Handle(const std::string& method, const std::string& target, const std::string& auth,
                  const std::string& body) {
        std::lock_guard lock(mutex_);
        ++requests;
        const std::string path = target.substr(0, target.find('?'));
        std::string problem;
        // An empty body is read as an empty object, so that GET requests pass the object check
        // below.
        auto json = platform::ParseJson(body.empty() ? "{}" : body, problem);
        if (!json || !json->is_object()) return Error(400, "bad_json", "The body is not a JSON object.");
        // This sits after the body check and before the routes: a malformed body does not use up a
        // failure, and a failed request leaves players, tickets and results unchanged.
        if (failNext > 0) {
            --failNext;
            return Error(503, "unavailable", "The store is away.");
        }
        if (method == "POST" && path == "/v1/players") {
            // Numbers come from the map's size, which never shrinks, so ids and tokens stay
            // unique. On an empty fake the first player is p-1 with tok1-secret and "Player 4821";
            // players put in by AddPlayer advance the number too.
            const std::string id = "p-" + std::to_string(players_.size() + 1);
            const std::string token = "tok" + std::to_string(players_.size() + 1) + "-secret";
            const std::string nick = "Player " + std::to_string(4820 + players_.size() + 1);
            players_[token] = {id, nick};
            return {201, platform::Json{{"player_id", id}, {"token", token}, {"nickname", nick}}.dump()};
        }
        if (method == "GET" && path == "/v1/boards/highest_level") return Board(std::nullopt);
        const Player* me = Authorised(auth);
        if (method == "GET" && path == "/v1/boards/highest_level/around-me") {
            if (!me) return Error(401, "unauthorized", "No token.");
            return Board(me->id);
        }
        if (!me) return Error(401, "unauthorized", "A missing or unknown token.");
        if (method == "PUT" && path == "/v1/players/me") {
            const std::string nick = json->value("nickname", "");
            // The length is counted in bytes: 80 are accepted, 81 refused.
            if (nick.empty() || nick.size() > 80) return Error(400, "bad_nickname", "Not a nickname.");
            // Authorised has already found this token, so the lookup changes the existing entry
            // and cannot add one; 7 is the length of "Bearer ".
            players_[auth.substr(7)].nickname = nick;
            return {200, platform::Json{{"player_id", me->id}, {"nickname", nick}}.dump()};
        }
        if (method == "POST" && path == "/v1/tickets") {
            const int level = json->value("level", 0);
            if (level < 1 || level > 50) return Error(404, "unknown_level", "No such level.");
            const std::string id = "t-" + std::to_string(tickets_.size() + 1);
            // The ticket keeps its own copy of the seed. nextSeed does not advance, so tickets
            // share one seed until the test sets another.
            tickets_[id] = {me->id, level, nextSeed};
            return {201, platform::Json{{"ticket", id},
                                        {"level", level},
                                        {"seed", nextSeed},
                                        {"levels_digest", "00ff"},
                                        {"expires_at", "2027-01-01T03:00:00Z"}}
                             .dump()};
        }
        if (method == "POST" && path == "/v1/results") {
            // Nothing is stored on this path, so the same ticket can still be counted once the
            // flag is cleared.
            if (resultsAway) return Error(503, "unavailable", "The store is away.");
            const std::string ticket = json->value("ticket", "");
            const std::string record = json->value("record", "");
            auto t = tickets_.find(ticket);
            // Another player's ticket gets the same answer as one that does not exist.
            if (t == tickets_.end() || t->second.player != me->id)
                return Error(404, "unknown_ticket", "Not your ticket.");
            // A repeat is recognised by its ticket and must carry the same record. It is answered
            // with the score stored first: if 500 was accepted and the repeat claims 900, the
            // answer still says 500.
            for (const Result& r : results)
                if (r.ticket == ticket) {
                    if (r.record != record) return Error(409, "ticket_used", "Used with another record.");
                    return {200, ResultAnswer(t->second, r.claimedScore)};  // the same answer, counted once
                }
            // Only a new result reaches this point, so a repeat does not use up the refusal. The
            // refused result is not stored, which leaves its ticket open for another try.
            if (refuseNext) {
                refuseNext = false;
                return Error(400, "record_invalid", "Taps past the clock.");
            }
            results.push_back({ticket, record, json->value("claimed_score", std::int64_t{0}), me->id});
            // A player without an entry starts from 0, and a lower level never replaces a higher
            // one: after 7, a result for level 3 leaves 7.
            best_[me->id] = std::max(best_[me->id], static_cast<std::int64_t>(t->second.level));
            return {200, ResultAnswer(t->second, results.back().claimedScore)};
        }
        return Error(404, "not_found", "No such route.");
    }

    /// Answers FakeHttp's calls through this fake.
    void AnswerFake(platform::FakeHttp& http, const std::string& base, int polls = 1) {
        // The handler keeps a pointer to this fake, so the fake must outlive its use by `http`.
        http.Handle([this, base, polls](const platform::HttpCall& call) -> std::optional<platform::FakeHttp::Response> {
            // A URL that does not begin with `base` is left unanswered by this handler.
            if (call.url.rfind(base, 0) != 0) return std::nullopt;
            std::string auth;
            for (auto& [name, value] : call.headers)
                if (name == "Authorization") auth = value;
            Answer a = Handle(call.method, call.url.substr(base.size()), auth, call.body);
            auto r = platform::FakeHttp::Status(a.status, a.body);
            r.polls = polls;
            return r;
        });
    }

    /// Serves the routes on a cpp-httplib server (before it starts).
    void Serve(httplib::Server& server) {
        // The server may call this from several threads at once; the lock in Handle makes them
        // take turns. The fake must outlive the server's use of the route.
        auto route = [this](const httplib::Request& req, httplib::Response& res) {
            std::string target = req.path;
            Answer a = Handle(req.method, target, req.get_header_value("Authorization"), req.body);
            res.status = a.status;
            res.set_content(a.body, "application/json");
        };
        // The patterns are regular expressions covering all of /v1/, so an unknown path there
        // still reaches Handle and gets its JSON 404.
        server.Post("/v1/.*", route);
        server.Put("/v1/.*", route);
        server.Get("/v1/.*", route);
    }

    /// Puts another player on the boards, as if registered and verified up to `level`.
    void AddPlayer(const std::string& nickname, std::int64_t level) {
        std::lock_guard lock(mutex_);
        const std::string id = "other-" + std::to_string(players_.size() + 1);
        // The entry has a token like a registered player's, so it counts in players() and gives
        // Board a nickname to find.
        players_["other-token-" + std::to_string(players_.size() + 1)] = {id, nickname};
        best_[id] = level;
    }

    /// The level a ticket was given for.
    int TicketLevel(const std::string& ticket) {
        std::lock_guard lock(mutex_);
        auto t = tickets_.find(ticket);
        // Tickets are only given for levels 1 to 50, so 0 can only mean an unknown ticket.
        return t == tickets_.end() ? 0 : t->second.level;
    }
    std::size_t players() {
        std::lock_guard lock(mutex_);
        return players_.size();
    }

    // What a test sets and reads (under the test's own ordering).
    std::atomic<int> failNext = 0;          ///< answer this many requests with 503 first
    // Being atomic, it can be switched while a server thread is answering. The token is checked
    // before it, so a request without a valid one still gets 401.
    std::atomic<bool> resultsAway = false;  ///< answer every result with 503
    bool refuseNext = false;                ///< refuse the next new result as record_invalid
    std::uint32_t nextSeed = 1234567890;
    // Accepted results in order of arrival, at most one for each ticket; repeats and refusals add
    // nothing.
    std::vector<Result> results;
    // Counts every request that reaches Handle, including those answered with an error.
    int requests = 0;

private:
    struct Player {
        std::string id;
        std::string nickname;
    };
    struct Ticket {
        std::string player;
        int level = 0;
        std::uint32_t seed = 0;
    };

    static Answer Error(int status, const std::string& code, const std::string& message) {
        return {status, platform::Json{{"error", {{"code", code}, {"message", message}}}}.dump()};
    }
    // The caller must hold the mutex. The pointer leads into the map and stays valid when other
    // players are added; null means a missing prefix or an unknown token.
    const Player* Authorised(const std::string& auth) const {
        if (auth.rfind("Bearer ", 0) != 0) return nullptr;
        auto it = players_.find(auth.substr(7));
        return it == players_.end() ? nullptr : &it->second;
    }
    // Only the level, the board name made from it and the score vary; the other values are fixed,
    // so the placement says nothing about best_.
    std::string ResultAnswer(const Ticket& t, std::int64_t score) const {
        return platform::Json{{"ticket", "t"},
                              {"level", t.level},
                              {"score", score},
                              {"completed", true},
                              {"claimed_score_matched", true},
                              {"placement", {{"board", "level-" + std::to_string(t.level)}, {"rank", 1}, {"size", 1}}}}
            .dump();
    }
    // The caller must hold the mutex. Both board routes list every ranked player; `around` only
    // adds the "me" field.
    Answer Board(const std::optional<std::string>& around) const {
        platform::Json entries = platform::Json::array();
        std::vector<std::pair<std::int64_t, std::string>> order;
        // Negated levels make an ascending sort put the highest first. Equal levels fall back to
        // the id as text, so p-10 comes before p-2.
        for (auto& [id, level] : best_) order.push_back({-level, id});
        std::sort(order.begin(), order.end());
        // Stays null when the player has no verified level yet.
        platform::Json me = nullptr;
        int rank = 0;
        for (auto& [negLevel, id] : order) {
            ++rank;
            std::string nick;
            // Players are keyed by token, so the id has to be searched for; a changed nickname
            // shows on the next board.
            for (auto& [token, p] : players_)
                if (p.id == id) nick = p.nickname;
            entries.push_back({{"rank", rank}, {"player_id", id}, {"nickname", nick}, {"score", -negLevel}});
            if (around && id == *around) me = {{"rank", rank}, {"score", -negLevel}};
        }
        platform::Json out{{"board", "highest_level"}, {"size", order.size()}, {"entries", entries}};
        if (around) out["me"] = me;
        return {200, out.dump()};
    }

    std::mutex mutex_;
    std::map<std::string, Player> players_;  // by token
    std::map<std::string, Ticket> tickets_;
    std::map<std::string, std::int64_t> best_;  // highest level by player id
};

}  // namespace test_support
