// The server's API on a real PostgreSQL: players and their tokens, tickets,
// results replayed (counted once, refused when they do not replay), boards
// and ranks, content with ETags and CORS, limits, and answers while the
// store is away.
#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "api.h"
#include "crypto.h"
#include "e2e_harness.h"
#include "platform/files.h"
#include "platform/json.h"
#include "replay/match_record.h"
#include "sim/match.h"
#include "store.h"

namespace server {
namespace {

using platform::Json;

// The digest is taken over the raw text of the file, not over the parsed levels, so a change of
// whitespace alone makes another level set. Tickets and records carry this digest. A missing or
// malformed file fails the expectation but still returns a set, one with no levels in it.
LevelSet ShippedLevels() {
    std::string error;
    auto text = platform::ReadFileLimited(KEOBURST_LEVELS_FILE, 1 << 20, error);
    auto levels = text ? ParseLevelSet(*text, &error) : std::nullopt;
    EXPECT_TRUE(levels) << error;
    return {Sha256Hex(text.value_or("")), levels.value_or(std::vector<LevelDef>{})};
}

/// A server on 127.0.0.1 on a fresh schema, and a client of it.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { Start(KEOBURST_TEST_PG); }
    void TearDown() override { Stop(); }

    // Builds the server from the bottom up: store, schema, replay pool, API, then HTTP. Only the
    // test database's own conninfo has its schema rebuilt, so a test can pass an unreachable store
    // and still get a listening server. A test that wants other settings calls Stop first and then
    // Start again.
    void Start(const std::string& conninfo, ApiSettings settings = {}, ReplayPoolSettings replays = {}) {
        store = std::make_unique<Store>(conninfo, 8, 2);  // the boards' reads through a pipeline
        if (conninfo == KEOBURST_TEST_PG) {
            auto c = store->Acquire();
            // Wipes everything in the public schema, so each test starts with no players, tickets
            // or board entries. KEOBURST_TEST_PG must therefore name a database whose contents may
            // be lost.
            c->Query("DROP SCHEMA public CASCADE");
            c->Query("CREATE SCHEMA public");
        }
        // The same condition is tested a second time so that `c` is gone at the end of the block
        // above, before the migrations run.
        if (conninfo == KEOBURST_TEST_PG) {
            // On an empty schema the version reached must be that of the last migration in the
            // list, which shows that the whole list was applied.
            EXPECT_EQ(store->Migrate(), Migrations().back().version);
        }
        // Set here whatever the caller passed, so a test fills in only the settings it cares
        // about, such as the workers and the timeout.
        replays.program = KEOBURST_SERVER_BINARY;
        pool = std::make_unique<ReplayPool>(replays);
        levels = ShippedLevels();
        if (settings.contentDir.empty()) settings.contentDir = content.string();
        api = std::make_unique<Api>(settings, levels, *store, *pool, metrics);
        http = std::make_unique<httplib::Server>();
        // 2 MiB. The 3 MiB body in BadBodiesAndFloodsGetTheirStatus is over this and gets its 413.
        http->set_payload_max_length(2 << 20);
        api->Mount(*http);
        // The system picks a free port, so test runs side by side do not collide. Binding comes
        // before the thread starts because the client, and the game's settings file, need the
        // number.
        port = http->bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop() is called, so it has a thread of its own. The loop
        // below waits for the server to be running before a test can send its first request.
        thread = std::thread([this] { http->listen_after_bind(); });
        while (!http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    // Takes down what Start built. The listening thread returns only after stop(), so the join has
    // to follow it, and only then are the objects destroyed, those built last first, so that
    // nothing serves a request on a destroyed store or pool. The checks on `http` and `thread` let
    // it run when nothing is up.
    void Stop() {
        if (http) http->stop();
        if (thread.joinable()) thread.join();
        client.reset();
        http.reset();
        api.reset();
        pool.reset();
        store.reset();
    }

    // `body` holds the parsed document when the answer is JSON, and otherwise the raw text as a
    // JSON string, which is an empty string for an answer without a body.
    struct Answer {
        int status = 0;
        Json body;
        httplib::Headers headers;
    };
    // Sends one request and waits for its answer. A method other than GET, PUT and OPTIONS goes
    // out as a POST, and `body` is ignored for GET and OPTIONS. An empty token means no
    // Authorization header at all, which is how the tests ask as a stranger.
    Answer Send(const std::string& method, const std::string& path, const std::string& body = "",
                const std::string& token = "", httplib::Headers headers = {}) {
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        httplib::Result r = method == "GET"       ? client->Get(path, headers)
                            : method == "PUT"     ? client->Put(path, headers, body, "application/json")
                            : method == "OPTIONS" ? client->Options(path, headers)
                                                  : client->Post(path, headers, body, "application/json");
        // This fails only when no answer came back. An error status is an answer like any other
        // and is left to the caller to check. Without an answer the returned status is 0, which
        // matches no expected one.
        EXPECT_TRUE(r) << method << " " << path;
        if (!r) return {};
        Answer a{r->status, nullptr, r->headers};
        // The content type must match exactly. Parsing is told not to throw, so malformed JSON
        // gives a discarded value that then fails the caller's comparisons.
        if (!r->body.empty() && r->get_header_value("Content-Type") == "application/json")
            a.body = Json::parse(r->body, nullptr, false);
        else
            a.body = r->body;
        return a;
    }

    struct NewPlayer {
        std::string id, token;
    };
    // Without a nickname the field is left out of the request rather than sent empty, so the
    // server makes up a name. If joining fails, both strings come back empty.
    NewPlayer Join(const std::string& nickname = "") {
        auto a = Send("POST", "/v1/players", nickname.empty() ? "{}" : Json{{"nickname", nickname}}.dump());
        EXPECT_EQ(a.status, 201);
        return {a.body.value("player_id", ""), a.body.value("token", "")};
    }

    /// Plays the ticket's match as the game would, greedily, and writes its record.
    struct Played {
        std::string record;
        std::int32_t score = 0;
        bool completed = false;
    };
    // The player's random source is seeded the same at each call, so a ticket's seed decides the
    // whole match. With `tap` false the tap interval is 0 and nothing is tapped, which gives a
    // valid record that scores 0. The ticket's level must be in `levels`, as the pointer found is
    // used at once.
    Played PlayTicket(const Json& ticket, bool tap = true) {
        const LevelDef* level = levels.Find(ticket["level"].get<int>());
        platform::Random player(3);
        const sim::RecordedMatch played =
            sim::PlayTicket(*level, ticket["seed"].get<std::uint32_t>(), ticket["levels_digest"],
                            sim::PlayerKind::Greedy, tap ? 18 : 0, player);
        return {replay::WriteMatchRecord(played.record), played.score, played.completed};
    }

    Json Ticket(const std::string& token, int level) {
        auto a = Send("POST", "/v1/tickets", Json{{"level", level}}.dump(), token);
        EXPECT_EQ(a.status, 201) << a.body.dump();
        return a.body;
    }
    // `ticket` is the id in the ticket's "ticket" field, not the whole ticket. `claimed` is only
    // what the client says it scored; the server's answer tells whether the replay agreed.
    Answer Submit(const std::string& token, const std::string& ticket, const std::string& record, int claimed) {
        return Send("POST", "/v1/results",
                    Json{{"ticket", ticket}, {"record", record}, {"claimed_score", claimed}}.dump(), token);
    }

    // The fixture only names this directory. The content test creates and fills it, after the
    // server has already started.
    std::filesystem::path content = std::filesystem::path(::testing::TempDir()) / "kb_server_content";
    // The same set is handed to the API and used by PlayTicket, so tickets and the matches played
    // for them agree on levels and digest.
    LevelSet levels;
    Metrics metrics;
    std::unique_ptr<Store> store;
    std::unique_ptr<ReplayPool> pool;
    std::unique_ptr<Api> api;
    std::unique_ptr<httplib::Server> http;
    std::unique_ptr<httplib::Client> client;
    std::thread thread;
    int port = 0;
};

TEST_F(ServerTest, PlayersGetATokenWhoseHashAloneIsStored) {
    auto a = Send("POST", "/v1/players", "{}");
    ASSERT_EQ(a.status, 201);
    const std::string token = a.body["token"];
    // Base64 carries 6 bits in a character, so 16 bytes, or 128 bits, need 22 characters without
    // padding. The alphabet checked next has no '=', so padding is refused as well.
    EXPECT_GE(token.size(), 22u);  // 16 random bytes or more, base64url
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_TRUE(a.body["nickname"].get<std::string>().starts_with("Player "));
    auto c = store->Acquire();
    Rows rows = c->Query("SELECT token_hash FROM players WHERE id = $1", {a.body["player_id"].get<std::string>()});
    ASSERT_EQ(rows.size(), 1);
    // The hash is of the token's text as the client sends it, not of the random bytes it encodes.
    EXPECT_EQ(rows.text(0, 0), Sha256Hex(token));

    EXPECT_EQ(Send("PUT", "/v1/players/me", R"({"nickname": "Keo"})").status, 401);
    EXPECT_EQ(Send("PUT", "/v1/players/me", R"({"nickname": "Keo"})", "not-a-token").status, 401);
    auto renamed = Send("PUT", "/v1/players/me", R"({"nickname": "  Keo Queen  "})", token);
    EXPECT_EQ(renamed.status, 200);
    // Spaces at both ends are dropped and the one between the words is kept.
    EXPECT_EQ(renamed.body["nickname"], "Keo Queen");
}

TEST_F(ServerTest, NicknamesAreCheckedAfterTrimming) {
    const NewPlayer p = Join();
    // The accepted lengths run from 1 to 20: twenty letters pass and twenty-one fail. In the
    // escaped names the character after the last \x escape must not be a hex digit, since C++
    // would read it as part of the escape.
    const struct {
        std::string nickname;
        bool accepted;
    } cases[] = {
        {"A", true},
        {std::string(20, 'x'), true},
        {"\xE1\xBB\x87\xE1\xBB\x87\xE1\xBB\x87", true},  // three Vietnamese letters (9 bytes)
        {"", false},
        {"   ", false},
        {std::string(21, 'x'), false},
        {"bell\x07", false},
        {"zero\xE2\x80\x8Bwidth", false},  // U+200B
        {"rtl\xE2\x80\xAEmark", false},    // U+202E
        {"line\xE2\x80\xA8sep", false},    // U+2028
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nickname);
        // Written out here rather than through Join, which would leave an empty nickname out and
        // so not test it.
        auto a = Send("PUT", "/v1/players/me", Json{{"nickname", c.nickname}}.dump(), p.token);
        EXPECT_EQ(a.status, c.accepted ? 200 : 400);
        if (!c.accepted) {
            EXPECT_EQ(a.body["error"]["code"], "bad_nickname");
        }
    }
    // A value of the wrong type gets the same code as a bad name, so a client has one case to
    // handle.
    auto notText = Send("PUT", "/v1/players/me", R"({"nickname": 7})", p.token);
    EXPECT_EQ(notText.body["error"]["code"], "bad_nickname");
}

TEST_F(ServerTest, AResultIsReplayedAndCountedOnce) {
    const NewPlayer p = Join("Ana");
    const Json ticket = Ticket(p.token, 1);
    EXPECT_EQ(ticket["levels_digest"], levels.digest);
    EXPECT_TRUE(ticket["expires_at"].get<std::string>().ends_with("Z"));
    const Played played = PlayTicket(ticket);

    // The client claims a higher score: the server keeps the replay's own.
    auto a = Submit(p.token, ticket["ticket"], played.record, played.score + 500);
    ASSERT_EQ(a.status, 200) << a.body.dump();
    EXPECT_EQ(a.body["score"], played.score);
    EXPECT_EQ(a.body["completed"], played.completed);
    EXPECT_EQ(a.body["claimed_score_matched"], false);
    EXPECT_EQ(a.body["placement"], (Json{{"board", "level-1"}, {"rank", 1}, {"size", 1}}));

    // The same again: the same answer, counted once.
    auto again = Submit(p.token, ticket["ticket"], played.record, played.score + 500);
    EXPECT_EQ(again.status, 200);
    // The whole body is compared, placement included, so a client that lost the first answer can
    // send the result again and learn the same from the second.
    EXPECT_EQ(again.body, a.body);
    auto board = Send("GET", "/v1/boards/level-1");
    EXPECT_EQ(board.body["size"], 1);
    EXPECT_EQ(board.body["entries"][0]["nickname"], "Ana");
    EXPECT_EQ(board.body["entries"][0]["score"], played.score);
    // The weekly board is asked for without a date; the server adds the current week's Monday to
    // the name, as WeeklyBoardsStartOnMondayUtc shows.
    EXPECT_EQ(Send("GET", "/v1/boards/weekly-level-1").body["size"], 1);
    // Only a completed match puts the player on this board, so the expected size depends on how
    // the greedy player fared with this ticket's seed.
    EXPECT_EQ(Send("GET", "/v1/boards/highest_level").body["size"], played.completed ? 1 : 0);

    // The same ticket with another record; another player's ticket.
    auto reused = Submit(p.token, ticket["ticket"], played.record + "# and a line more\n", played.score);
    // The added line changes the text of the record but not the match. That is enough to make it a
    // different record, so a used ticket answers 409 where the identical text got 200.
    EXPECT_EQ(reused.status, 409) << reused.body.dump();
    EXPECT_EQ(reused.body["error"]["code"], "ticket_used");
    const NewPlayer q = Join();
    auto foreign = Submit(q.token, ticket["ticket"], played.record, played.score);
    // Another player's ticket is answered just like one that does not exist, so the answer does
    // not reveal that the id is in use.
    EXPECT_EQ(foreign.status, 404);
    EXPECT_EQ(foreign.body["error"]["code"], "unknown_ticket");
}

TEST_F(ServerTest, ABetterResultMovesThePlayersEntryAndAWorseOneLeavesIt) {
    const NewPlayer p = Join();
    const NewPlayer other = Join();
    // Takes a new ticket each time, since a ticket counts one result. The seeds differ from ticket
    // to ticket, so the test compares with the score actually played and not with a fixed number.
    auto submit = [&](const NewPlayer& who, bool tap) {
        const Json ticket = Ticket(who.token, 1);
        const Played played = PlayTicket(ticket, tap);
        auto a = Submit(who.token, ticket["ticket"], played.record, played.score);
        EXPECT_EQ(a.status, 200) << a.body.dump();
        return played.score;
    };
    EXPECT_EQ(submit(p, false), 0);  // no tap: nothing scored
    const int best = submit(p, true);
    ASSERT_GT(best, 0);
    submit(p, false);  // worse: the best stays
    // A score of 0 still earns an entry, which is why the board below has two.
    submit(other, false);
    auto board = Send("GET", "/v1/boards/level-1");
    EXPECT_EQ(board.body["size"], 2);
    EXPECT_EQ(board.body["entries"][0]["player_id"], p.id);
    EXPECT_EQ(board.body["entries"][0]["score"], best);
    EXPECT_EQ(board.body["entries"][1]["rank"], 2);
    // The score counts agree with the entries.
    auto c = store->Acquire();
    // The first player's move from 0 to `best` must take one from the count at 0 as well as add
    // one at `best`. With the other player's 0 that leaves one entry at each of two scores. Had
    // the old 0 not been taken off, the sum below would be 3.
    EXPECT_EQ(c->Query("SELECT count(*) FROM board_score_counts WHERE board = 'level-1' AND entries > 0").integer(0, 0),
              2);
    EXPECT_EQ(c->Query("SELECT sum(entries) FROM board_score_counts WHERE board = 'level-1'").integer(0, 0), 2);
}

TEST_F(ServerTest, ResultsThatDoNotReplayAreRefused) {
    const NewPlayer p = Join();
    const Json ticket = Ticket(p.token, 2);
    const Played played = PlayTicket(ticket);
    // Changes the first place where `from` stands. The text must be in the record, otherwise
    // replace throws for a position out of range.
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string r = played.record;
        r.replace(r.find(from), from.size(), to);
        return r;
    };
    // Flipping the lowest bit in the case below gives a different seed whatever the ticket's is:
    // 42 becomes 43 and 43 becomes 42. The last case puts a digit in front of the end frame, so an
    // end of 1500 would read 11500, long after the verdict.
    const std::string seed = "seed " + std::to_string(ticket["seed"].get<std::uint32_t>());
    const struct {
        const char* name;
        std::string record;
        std::string reason;
    } cases[] = {
        {"not a record", "hello", "line 1: expected the header line"},
        {"a foreign seed", edit(seed, "seed " + std::to_string(ticket["seed"].get<std::uint32_t>() ^ 1)),
         "foreign seed"},
        {"another level", edit("level 2", "level 3"), "the ticket of level 2"},
        {"another level set", edit(levels.digest, std::string(64, 'b')), "another level set"},
        {"input past the verdict", edit("end ", "70000 back\nend "), "but has input at frame 70000"},
        {"the verdict moved", edit("\nend ", "\nend 1"), "judged at frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one ticket, which works only because a refused record does not use it
        // up.
        auto a = Submit(p.token, ticket["ticket"], c.record, 0);
        EXPECT_EQ(a.status, 400);
        EXPECT_EQ(a.body["error"]["code"], "record_invalid");
        EXPECT_NE(a.body["error"]["message"].get<std::string>().find(c.reason), std::string::npos) << a.body.dump();
    }
    // Nothing was counted and the ticket is still good.
    EXPECT_EQ(Send("GET", "/v1/boards/level-2").body["size"], 0);
    EXPECT_EQ(Submit(p.token, ticket["ticket"], played.record, played.score).status, 200);

    EXPECT_EQ(Send("POST", "/v1/tickets", R"({"level": 999})", p.token).body["error"]["code"], "unknown_level");
    const Json late = Ticket(p.token, 1);
    // Moves the expiry into the past directly in the table, so the test need not wait for it.
    store->Acquire()->Query("UPDATE tickets SET expires_at = now() - interval '1 second' WHERE id = $1",
                            {late["ticket"].get<std::string>()});
    // The record is a good one, so lateness is the reason for the refusal. The claimed 0 plays no
    // part, as a wrong claim alone does not refuse a result.
    EXPECT_EQ(Submit(p.token, late["ticket"], PlayTicket(late).record, 0).body["error"]["code"], "ticket_expired");
}

TEST_F(ServerTest, BoardsRankExactlyWithTiesAndListAroundAPlayer) {
    // Twelve players straight into the store: scores 1200, 1100, ... 100, but
    // the seventh tied with the sixth at 700.
    std::vector<NewPlayer> players;
    auto c = store->Acquire();
    for (int i = 0; i < 12; ++i) {
        players.push_back(Join("P" + std::to_string(i)));
        // The seventh player, i = 6, would have 600 and gets 700 like i = 5, so no one has 600.
        // Five players stand above the tie, both tied players rank 6, and the next, with 500,
        // ranks 8.
        const int score = i == 6 ? 700 : 1200 - 100 * i;
        c->Query(
            "INSERT INTO board_entries SELECT 'level-5', $1, $2, now() + make_interval(secs => $3), nickname "
            "FROM players WHERE id = $1",
            {players.back().id, std::to_string(score), std::to_string(i)});
        // Writing straight into the store skips the server's own bookkeeping, so the counts have
        // to be kept in step with the entries here. The second 700 meets an existing row and
        // raises it to 2.
        c->Query(
            "INSERT INTO board_score_counts VALUES ('level-5', $1, 1) ON CONFLICT (board, score) DO UPDATE SET "
            "entries = board_score_counts.entries + 1",
            {std::to_string(score)});
    }
    auto top = Send("GET", "/v1/boards/level-5?limit=3&offset=5");
    ASSERT_EQ(top.status, 200);
    EXPECT_EQ(top.body["size"], 12);
    ASSERT_EQ(top.body["entries"].size(), 3u);
    // Ranks 6 and 6 (the tie, earlier first), then 8.
    EXPECT_EQ(top.body["entries"][0]["rank"], 6);
    EXPECT_EQ(top.body["entries"][0]["nickname"], "P5");
    EXPECT_EQ(top.body["entries"][1]["rank"], 6);
    EXPECT_EQ(top.body["entries"][2]["rank"], 8);

    // The radius counts places on each side of the player: P9 is tenth, so two above and two below
    // give P7 to P11.
    auto around = Send("GET", "/v1/boards/level-5/around-me?radius=2", "", players[9].token);
    ASSERT_EQ(around.status, 200);
    EXPECT_EQ(around.body["me"], (Json{{"rank", 10}, {"score", 300}}));
    std::vector<std::string> names;
    for (const auto& e : around.body["entries"]) names.push_back(e["nickname"]);
    EXPECT_EQ(names, (std::vector<std::string>{"P7", "P8", "P9", "P10", "P11"}));
    // No one stands above the leader, so the list is cut to the leader and the two below, not
    // filled up from further down.
    auto first = Send("GET", "/v1/boards/level-5/around-me?radius=2", "", players[0].token);
    EXPECT_EQ(first.body["entries"].size(), 3u);
    // A player without an entry on the board gets a null "me", not an error.
    auto absent = Send("GET", "/v1/boards/level-6/around-me", "", players[0].token);
    EXPECT_EQ(absent.body["me"], nullptr);

    // Numbers out of range are refused rather than clamped, and so is text that is not a number.
    for (const char* bad :
         {"/v1/boards/level-5?limit=101", "/v1/boards/level-5?offset=-1", "/v1/boards/level-5?limit=ten"})
        EXPECT_EQ(Send("GET", bad).status, 400) << bad;
    // The leading zero makes level-05 unknown, so a board has a single spelling and cannot be
    // split in two.
    for (const char* unknown : {"/v1/boards/level-51", "/v1/boards/level-05", "/v1/boards/weekly", "/v1/boards/x"})
        EXPECT_EQ(Send("GET", unknown).body["error"]["code"], "unknown_board") << unknown;
    // A board can be read without a token, but this question is about the asker and needs one.
    EXPECT_EQ(Send("GET", "/v1/boards/level-5/around-me").status, 401);
}

TEST_F(ServerTest, RanksFollowEveryChangeOfTheScoreCounts) {
    // The server ranks from the score counts it read last while the board's
    // version stands; whoever changes the counts raises the version, here
    // written straight into the store between reads.
    auto c = store->Acquire();
    // Adds an entry and its count, and writes no version itself. The test relies on the change of
    // the counts to raise it. The count goes in after the entry, so by the time the version has
    // moved the entry is there to be read.
    auto put = [&](const NewPlayer& p, int score, int second) {
        c->Query(
            "INSERT INTO board_entries SELECT 'level-5', $1, $2, now() + make_interval(secs => $3), nickname "
            "FROM players WHERE id = $1",
            {p.id, std::to_string(score), std::to_string(second)});
        c->Query(
            "INSERT INTO board_score_counts VALUES ('level-5', $1, 1) ON CONFLICT (board, score) DO UPDATE SET "
            "entries = board_score_counts.entries + 1",
            {std::to_string(score)});
    };
    const NewPlayer a = Join("A"), b = Join("B"), d = Join("D");
    put(a, 500, 0);
    put(b, 300, 1);
    // Radius 0 keeps the list to a minimum, as only the rank and the board's size are wanted. The
    // size must follow the counts as well as the rank does.
    auto rankOf = [&](const NewPlayer& p) {
        auto around = Send("GET", "/v1/boards/level-5/around-me?radius=0", "", p.token);
        EXPECT_EQ(around.status, 200);
        return std::make_pair(around.body["me"]["rank"], around.body["size"]);
    };
    // This read also makes the server take in the counts of two entries. If it kept them after the
    // next write, B would still be second of two.
    EXPECT_EQ(rankOf(b), std::make_pair(Json(2), Json(2)));
    put(d, 400, 2);  // between them
    EXPECT_EQ(rankOf(b), std::make_pair(Json(3), Json(3)));
    auto top = Send("GET", "/v1/boards/level-5?limit=10");
    ASSERT_EQ(top.body["entries"].size(), 3u);
    EXPECT_EQ(top.body["entries"][1]["nickname"], "D");
    EXPECT_EQ(top.body["entries"][1]["rank"], 2);
    // A transaction that moves B above everyone: one change of version.
    InTransaction(*c, [&] {
        // The entry and both counts change in one transaction, so no reader sees B at 900 while
        // the counts still place it at 300. Afterwards the order is B 900, A 500, D 400.
        c->Query("UPDATE board_entries SET score = 900 WHERE board = 'level-5' AND player_id = $1", {b.id});
        c->Query("UPDATE board_score_counts SET entries = entries - 1 WHERE board = 'level-5' AND score = $1",
                 {std::string("300")});
        // A plain insert is enough because no one had 900 before. The row for 300 stays behind
        // with 0 entries and must not push anyone down.
        c->Query("INSERT INTO board_score_counts VALUES ('level-5', $1, 1)", {std::string("900")});
    });
    EXPECT_EQ(rankOf(b), std::make_pair(Json(1), Json(3)));
    EXPECT_EQ(rankOf(a), std::make_pair(Json(2), Json(3)));
    EXPECT_EQ(rankOf(d), std::make_pair(Json(3), Json(3)));
    // The top page the server keeps stands only while the board's version does.
    top = Send("GET", "/v1/boards/level-5?limit=10");
    ASSERT_EQ(top.body["entries"].size(), 3u);
    EXPECT_EQ(top.body["entries"][0]["nickname"], "B");
    EXPECT_EQ(top.body["entries"][0]["rank"], 1);
    // A new name shows at once on the player's boards, kept pages included.
    ASSERT_EQ(Send("PUT", "/v1/players/me", R"({"nickname": "Dee"})", d.token).status, 200);
    // Board entries hold a copy of the nickname, as the inserts above show, so a rename has to
    // reach them and the kept page as well as the players table.
    top = Send("GET", "/v1/boards/level-5?limit=10");
    ASSERT_EQ(top.body["entries"].size(), 3u);
    EXPECT_EQ(top.body["entries"][2]["nickname"], "Dee");
    auto around = Send("GET", "/v1/boards/level-5/around-me?radius=1", "", a.token);
    ASSERT_EQ(around.body["entries"].size(), 3u);
    EXPECT_EQ(around.body["entries"][2]["nickname"], "Dee");
    // A rename leaves the scores alone, so the rank and size are as before.
    EXPECT_EQ(rankOf(d), std::make_pair(Json(3), Json(3)));
}

TEST_F(ServerTest, WeeklyBoardsStartOnMondayUtc) {
    using namespace std::chrono;
    // Gives a whole hour in UTC, with no local time zone involved.
    auto at = [](int y, unsigned m, unsigned d, int h) { return sys_days{year{y} / month{m} / day{d}} + hours{h}; };
    // The week is named by the date of its Monday, so one that spans New Year has a single board:
    // Friday 1 January 2027 goes back four days to 28 December 2026.
    EXPECT_EQ(BoardKey("weekly-level-3", levels, at(2027, 1, 1, 3)), "weekly-level-3/2026-12-28");  // a Friday
    EXPECT_EQ(BoardKey("weekly-level-3", levels, at(2026, 12, 28, 0)), "weekly-level-3/2026-12-28");
    // One hour before Monday's midnight it is still Sunday, which belongs to the week begun six
    // days earlier, on the 21st.
    EXPECT_EQ(BoardKey("weekly-level-3", levels, at(2026, 12, 27, 23)), "weekly-level-3/2026-12-21");
    EXPECT_EQ(BoardKey("level-3", levels, at(2027, 1, 1, 3)), "level-3");
}

TEST_F(ServerTest, ContentHasETagsCachingAndCors) {
    // The directory outlives the test, so files of an earlier run may be there, and create_symlink
    // throws when the link already exists.
    std::filesystem::remove_all(content);
    std::filesystem::create_directories(content / "units");
    std::ofstream(content / "remote.json") << R"({"version": "1.2"})";
    std::ofstream(content / ".secret") << "no";
    // The link lies inside the content directory but points out of it, so it must not be followed
    // even though its name looks like ordinary content.
    std::filesystem::create_symlink("/etc/passwd", content / "units" / "link.json");
    auto a = Send("GET", "/v1/content/remote.json");
    ASSERT_EQ(a.status, 200);
    const std::string etag = a.headers.find("ETag")->second;
    EXPECT_EQ(a.headers.find("Cache-Control")->second, "public, max-age=300");
    EXPECT_EQ(a.headers.find("Access-Control-Allow-Origin")->second, "*");
    // The tag is sent back exactly as it was received, quotes included if there are any.
    auto again = Send("GET", "/v1/content/remote.json", "", "", {{"If-None-Match", etag}});
    EXPECT_EQ(again.status, 304);
    // A hidden file, a path that climbs out, a link and a directory get the same 404 as a missing
    // file, so the answer does not tell them apart.
    for (const char* refused : {"/v1/content/.secret", "/v1/content/../CMakeLists.txt", "/v1/content/units/link.json",
                                "/v1/content/units", "/v1/content/missing.png"})
        EXPECT_EQ(Send("GET", refused).status, 404) << refused;

    // Browsers send this by themselves, without a token, before a cross-origin POST that carries
    // an Authorization header. It has to succeed without authentication, and has to name that
    // header as allowed, or the real request is not sent.
    auto preflight = Send("OPTIONS", "/v1/results", "", "",
                          {{"Origin", "https://play.example"}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(preflight.status, 204);
    EXPECT_NE(preflight.headers.find("Access-Control-Allow-Headers")->second.find("Authorization"), std::string::npos);
    // Errors carry CORS too, so the page can read them.
    auto missing = Send("GET", "/v1/nothing");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body["error"]["code"], "not_found");
    EXPECT_EQ(missing.headers.find("Access-Control-Allow-Origin")->second, "*");
}

TEST_F(ServerTest, BadBodiesAndFloodsGetTheirStatus) {
    const NewPlayer p = Join();
    EXPECT_EQ(Send("POST", "/v1/tickets", "{", p.token).body["error"]["code"], "bad_json");
    EXPECT_EQ(Send("POST", "/v1/tickets", "[1]", p.token).body["error"]["code"], "bad_json");
    // A repeated key is refused outright, as it would otherwise be unclear whether level 1 or
    // level 2 was meant.
    EXPECT_EQ(Send("POST", "/v1/tickets", R"({"level": 1, "level": 2})", p.token).body["error"]["code"], "bad_json");
    EXPECT_EQ(Send("POST", "/v1/tickets", R"({"level": 1, "lvl": 2})", p.token).body["error"]["code"], "unknown_field");
    EXPECT_EQ(Send("POST", "/v1/tickets", R"({"level": "1"})", p.token).body["error"]["code"], "bad_level");
    // The size is judged before the content: a body of spaces is not JSON either, yet the code is
    // too_large.
    auto big = Send("POST", "/v1/results", std::string(3 << 20, ' '), p.token);
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.body["error"]["code"], "too_large");

    // A player's writes are limited (20 at once, 5 a second after).
    int limited = 0;
    // Of 40 requests at most 20 pass at once. The bound of 10 instead of 20 leaves room for those
    // let through by the refill, up to 9 of them, or nearly two seconds of a slow run.
    for (int i = 0; i < 40; ++i) limited += Send("POST", "/v1/tickets", R"({"level": 1})", p.token).status == 429;
    EXPECT_GT(limited, 10);
    // The metrics count them by route and status.
    const std::string text = Send("GET", "/metrics").body.get<std::string>();
    EXPECT_NE(text.find("keoburst_requests_total{route=\"POST /v1/tickets\",status=\"429\"}"), std::string::npos);
    EXPECT_NE(text.find("keoburst_request_seconds_bucket{route=\"POST /v1/tickets\",le=\"+Inf\"}"), std::string::npos);
}

TEST_F(ServerTest, ARecordThatOutlastsItsReplayTimeLosesOnlyItsWorker) {
    // SetUp has already started a server. It must be down first, because assigning a new thread
    // over one that is still joinable ends the program.
    Stop();
    ReplayPoolSettings replays;
    // With a single worker, the last record of this test can only be answered by the one that
    // replaced the worker lost to the timeout.
    replays.workers = 1;
    replays.timeout = std::chrono::milliseconds(1);
    Start(KEOBURST_TEST_PG, {}, replays);
    const NewPlayer p = Join();
    const Json ticket = Ticket(p.token, 1);
    // Paused at once and left so for 20 minutes of frames: far beyond 1 ms of
    // replay (72,000 paused frames take some 10 ms, with every candy at rest).
    replay::MatchRecord r;
    r.level = 1;
    r.seed = ticket["seed"];
    r.levelsDigest = levels.digest;
    r.inputs = {{300, replay::MatchRecord::Input::Kind::Back}};
    r.end = replay::kMaxRecordFrames;
    // Answered "try again" (a busy machine, as far as the server can tell),
    // and the ticket is still there for the retry.
    auto a = Submit(p.token, ticket["ticket"], replay::WriteMatchRecord(r), 0);
    EXPECT_EQ(a.status, 503);
    EXPECT_EQ(a.body["error"]["code"], "replay_timed_out") << a.body.dump();
    EXPECT_NE(a.body["error"]["message"].get<std::string>().find("ran out of time"), std::string::npos)
        << a.body.dump();
    // Sending the same result again reaches the replay once more. Had the timeout used up the
    // ticket, the code here would be ticket_used.
    auto again = Submit(p.token, ticket["ticket"], replay::WriteMatchRecord(r), 0);
    EXPECT_EQ(again.body["error"]["code"], "replay_timed_out") << again.body.dump();
    // A new worker took its place and answers the next record.
    r.inputs.clear();
    r.end = 0;
    // Goes to the pool directly to give this record 30 seconds in place of the pool's 1 ms. The
    // outcome is then the replay's own refusal, since a match cannot be judged by frame 0, and not
    // another timeout.
    const ReplayOutcome next =
        pool->Replay(FormatLevel(*levels.Find(1)), replay::WriteMatchRecord(r), std::chrono::seconds(30));
    EXPECT_EQ(next.kind, ReplayOutcome::Kind::Refused);
    EXPECT_NE(next.reason.find("not judged"), std::string::npos) << next.reason;
}

TEST_F(ServerTest, ThePipelinedReadsAnswerEachItsOwnRows) {
    // Many threads' reads at once share the pipeline's two connections in
    // batches: each must get its own rows, a failing one fails alone, and a
    // connection the store drops is made again for the next batch.
    static const std::string twice = "SELECT $1::int * 2";
    static const std::string divide = "SELECT 100 / $1::int";
    std::vector<std::thread> threads;
    // The threads only count, and the expectations are checked after the join. `wrong` is an
    // answer that belongs to another read, `refused` the expected failure, and `failed` any other
    // error.
    std::atomic<int> wrong{0}, failed{0}, refused{0};
    for (int t = 0; t < 32; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Each read has a number of its own, since i stays below 1000: thread 3 at i = 12
                // asks for 3012 and must get 6024. Rows handed to the wrong reader therefore show
                // up.
                const int n = t * 1000 + i;
                try {
                    // True for i = 7, 17, 27, 37 and 47, so five reads in each thread fail among
                    // good ones that may share their batch.
                    if (i % 10 == 7) {
                        store->Read(divide, {std::string("0")});
                        ++wrong;  // a division by zero must fail
                    } else if (store->Read(twice, {std::to_string(n)}).integer(0, 0) != 2 * n) {
                        ++wrong;
                    }
                } catch (const StoreError& e) {
                    // Both halves matter: a good read that fails because of a neighbour's division
                    // by zero counts as failed, not as refused.
                    if (i % 10 == 7 && std::string(e.what()).find("division by zero") != std::string::npos)
                        ++refused;
                    else
                        ++failed;
                }
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(refused, 32 * 5);
    // The store drops every other connection: reads fail for as long as it
    // takes to notice, then come back on new connections.
    store->Acquire()->Query(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND "
        "datname = current_database() AND backend_type = 'client backend' AND $1::int = 1",
        {std::string("1")});
    // Counts good answers, not tries. A read that throws leaves it unchanged, so up to seven of
    // the ten tries may be lost while the dropped connections are noticed and made again.
    int answered = 0;
    for (int i = 0; i < 10 && answered < 3; ++i) {
        try {
            answered += store->Read(twice, {std::string("21")}).integer(0, 0) == 42;
        } catch (const StoreError&) {
        }
    }
    EXPECT_EQ(answered, 3);
}

TEST_F(ServerTest, WithTheStoreAwayItAnswers503) {
    Stop();
    // A host that starts with a slash is a socket directory to libpq, and this one does not exist,
    // so connecting fails at once. As this is not the test conninfo, Start leaves out the schema
    // steps, which need a store.
    Start("host=/nonexistent port=1 user=keoburst dbname=postgres connect_timeout=1");
    // An answer at all shows that the server starts and listens without its store; the status says
    // that it cannot serve.
    auto health = Send("GET", "/healthz");
    EXPECT_EQ(health.status, 503);
    auto join = Send("POST", "/v1/players", "{}");
    EXPECT_EQ(join.status, 503);
    EXPECT_EQ(join.body["error"]["code"], "store_unavailable");
    EXPECT_EQ(Send("GET", "/v1/boards/level-1").status, 503);
}

// The game itself against the server: a match played in the real program,
// taps held over several frames, a pause by the back key and a resume, the
// window minimised (a pause too) and a resume, is
// recorded, queued, sent and replayed by the server to the very score the
// game showed.
TEST_F(ServerTest, TheGamesOwnRecordReplaysToItsScore) {
    // A player who has seen the rules, and a new player whose first match
    // opens on the rules card (the countdown waits until a tap closes it).
    for (const bool helpSeen : {true, false}) {
        SCOPED_TRACE(helpSeen ? "rules seen before" : "the first match, with the rules card");
        e2e::Game game(11, "2026-03-14T10:00:00", {"--size", "120x200"});
        game.helpSeen = helpSeen;
        const auto settings = game.root() / "settings.json";
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the game reads it.
        std::ofstream(settings) << Json{
            {"leaderboard_url", "http://127.0.0.1:" + std::to_string(port)},
            {"http_timeout", 5}}.dump();
        e2e::Script s;
        s.Back(2).Press(4, "GoMap").Press(8, "Level1").Press(12, "playButton");
        if (!helpSeen) s.Raw("60 down 240 700").Raw("64 up 240 700");
        // Fingers on the board from the countdown's end: down, held 4 frames, up.
        int i = 0;
        // A tap every 23 frames, held for 4, so one finger is up well before the next comes down.
        for (std::int64_t f = 200; f < 3900; f += 23, ++i) {
            // Leaves out the taps from each pause until a little after its resume, so that none of
            // them lands on the pause panel. The last tap before the first pause goes down at 1488
            // and is up at 1492. The index still advances for the skipped ones.
            if ((f >= 1500 && f < 1700) || (f >= 2500 && f < 2700)) continue;  // paused
            // 7 columns and 9 rows have no common factor, so the pair runs through all 63 points
            // before it repeats. x goes from 60 to 420 and y from 260 to 700.
            const float x = 60.0f + 60.0f * static_cast<float>(i % 7), y = 260.0f + 55.0f * static_cast<float>(i % 9);
            s.Raw(std::to_string(f) + " down " + std::to_string(x) + " " + std::to_string(y));
            s.Raw(std::to_string(f + 4) + " up " + std::to_string(x) + " " + std::to_string(y));
        }
        // Added after taps of later frames: the frame number says when an input happens, not its
        // place among these calls.
        s.Back(1500);
        s.Raw("1640 down 165 427").Raw("1646 up 165 427");  // the pause panel's resume
        s.Raw("2500 hide").Raw("2640 down 165 427").Raw("2646 up 165 427");
        // Leaves some 5,000 frames after the last tap for the match to end and for its result to
        // be sent and answered.
        s.Dump(9000).Quit(9000);
        e2e::GameRun run = game.Play(s, {"--config", settings.string()});
        ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
        const Json dump = run.Dump(9000);
        const Json& online = dump.at("online");
        ASSERT_EQ(online.at("placement").at("state"), "placed") << online.dump() << "\n" << dump.at("log").dump(1);
        // The result has left the queue, so it was delivered and is not waiting to be sent again.
        EXPECT_TRUE(online.at("queue").empty());
        EXPECT_EQ(dump.at("store").contains("HELP_SEEN"), !helpSeen) << "the card was closed in this run";

        auto board = Send("GET", "/v1/boards/level-1");
        // The game joins as a player by itself, so its id is known only from the dump. Both rounds
        // use the same server and schema, so the entry is looked up by id and not taken from the
        // top of the board.
        const std::string player = online.at("player_id");
        // Points into `board.body`, so `board` has to stay alive and unchanged for as long as it
        // is used.
        const Json* entry = nullptr;
        for (const Json& e : board.body["entries"])
            if (e["player_id"] == player) entry = &e;
        ASSERT_TRUE(entry) << board.body.dump();
        // Without this, a match in which no tap scored would pass the comparison below as 0
        // against 0.
        EXPECT_GT((*entry)["score"].get<std::int64_t>(), 0);
        EXPECT_EQ((*entry)["score"].get<std::int64_t>(), dump.at("game_data").at("Score").get<std::int64_t>());
    }
}

}  // namespace
}  // namespace server
