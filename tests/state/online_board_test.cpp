// The global leaderboard's client against a fake of the server: registration
// once per device, tickets in time and too late, results accepted, refused,
// kept across a restart and retried with backoff, counted once; the nickname
// rules and the global board's view.
#include "state/online_board.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doubles/memory_online_store.h"
#include "doubles/memory_services.h"
#include "engine/engine.h"
#include "support/fake_board_server.h"

namespace {

constexpr const char* kBase = "http://board.test";

class OnlineBoardTest : public ::testing::Test, protected platform::MemoryServices {
protected:
    OnlineBoardTest() {
        services.online = &store;
        services.log.SetKeepLines(true);
        services.log.SetQuiet(true);
        server.AnswerFake(http, kBase);
        Start();
    }
    ~OnlineBoardTest() override { engine.reset(); }

    /// A new run on the same device: the engine and the client made again,
    /// the stored player and queue kept.
    void Start() {
        engine.reset();
        engine = std::make_unique<platform::Engine>(services, nullptr);
        OnlineBoard::CreateObject(engine->scene(), std::string(kBase) + "/");
        Step();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Step(1 / 60.0f);
    }
    OnlineBoard& board() { return *OnlineBoard::instance; }
    int Calls(const std::string& method, const std::string& path) const {
        int n = 0;
        for (auto& c : http.calls()) n += c.method == method && c.url.rfind(kBase + path, 0) == 0;
        return n;
    }
    bool Logged(const std::string& fragment) const {
        for (auto& line : services.log.Lines())
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }
    /// A ticket for `level`, as the board takes it when the match starts.
    OnlineBoard::Ticket TicketFor(int level) {
        board().AskTicket(level);
        Step(3);
        auto ticket = board().TakeTicket(level);
        EXPECT_TRUE(ticket);
        return ticket.value_or(OnlineBoard::Ticket{});
    }
    /// Plays a ticketed match of `level` to its verdict and submits it.
    void Submit(int level, const std::string& record = "record 1\nend 10\n", std::int64_t score = 4120) {
        board().Submit(TicketFor(level), record, score);
    }

    platform::MemoryOnlineStore store;
    test_support::FakeBoardServer server;
    std::unique_ptr<platform::Engine> engine;
};

TEST_F(OnlineBoardTest, RegistersOnceAndKeepsThePlayerWithoutLoggingTheToken) {
    Step(3);
    ASSERT_TRUE(board().registered());
    EXPECT_EQ(board().nickname(), "Player 4821");
    ASSERT_TRUE(store.Player());
    EXPECT_EQ(store.Player()->token, "tok1-secret");
    Start();
    Step(3);
    EXPECT_EQ(Calls("POST", "/v1/players"), 1);
    EXPECT_EQ(board().playerId(), "p-1");
    EXPECT_FALSE(Logged("tok1-secret"));
    EXPECT_TRUE(Logged("Registered with the leaderboard server as Player 4821"));
}

TEST_F(OnlineBoardTest, RegistrationThatFailsIsTriedAgainLater) {
    server.failNext = 1;
    Start();  // a first start on this device, with the server away
    const int before = Calls("POST", "/v1/players");
    Step(3);
    EXPECT_FALSE(board().registered());
    Step(60);
    EXPECT_EQ(Calls("POST", "/v1/players"), before);  // not again within the 30 s
    store.now += 30;
    Step(3);
    EXPECT_TRUE(board().registered());
    EXPECT_EQ(Calls("POST", "/v1/players"), before + 1);
}

TEST_F(OnlineBoardTest, ATicketThatCameInTimeCarriesTheServersSeed) {
    Step(3);
    server.nextSeed = 4000000000u;  // above the largest signed 32-bit number
    board().AskTicket(7);
    Step(3);
    auto ticket = board().TakeTicket(7);
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->seed, 4000000000u);
    EXPECT_EQ(ticket->level, 7);
    EXPECT_EQ(ticket->levelsDigest, "00ff");
    EXPECT_FALSE(board().TakeTicket(7));  // used once
}

TEST_F(OnlineBoardTest, PlayWhileTheDeviceFirstRegistersStillGetsItsTicket) {
    platform::MemoryOnlineStore fresh;  // a device that never registered
    services.online = &fresh;
    server.AnswerFake(http, kBase, 5);  // each answer five frames away
    Start();                            // its first start: registering
    ASSERT_FALSE(board().registered());
    board().AskTicket(7);  // a quick player: Play before the registration answered
    Step(12);
    ASSERT_TRUE(board().registered());
    auto ticket = board().TakeTicket(7);
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->level, 7);
    EXPECT_EQ(Calls("POST", "/v1/tickets"), 1);
    engine.reset();  // before the store it reads goes
}

TEST_F(OnlineBoardTest, APlayerTheServerForgotRegistersAgain) {
    store.SavePlayer({"p-9", "forgotten-token", "Player 9"});
    Start();
    Step(3);
    EXPECT_EQ(Calls("POST", "/v1/players"), 1);  // the first start's only
    board().AskTicket(7);
    Step(3);
    EXPECT_FALSE(board().TakeTicket(7));
    Step(3);
    EXPECT_EQ(board().playerId(), "p-2");
    EXPECT_EQ(store.Player()->token, "tok2-secret");
    EXPECT_TRUE(TicketFor(7).seed != 0);
}

TEST_F(OnlineBoardTest, ATicketTooLateOrForAnotherLevelLeavesTheMatchLocal) {
    Step(3);
    server.AnswerFake(http, kBase, 600);  // ten seconds of frames
    board().AskTicket(7);
    Step(10);
    EXPECT_FALSE(board().TakeTicket(7));  // the board is built without it
    Step(700);
    EXPECT_FALSE(board().TakeTicket(7));  // and its late answer is not kept for a later match

    server.AnswerFake(http, kBase);
    board().AskTicket(3);
    Step(3);
    EXPECT_FALSE(board().TakeTicket(4));
}

TEST_F(OnlineBoardTest, AnAcceptedResultShowsItsPlaceAndLeavesTheQueue) {
    Step(3);
    Submit(7);
    EXPECT_EQ(board().placement().state, OnlineBoard::Placement::State::Waiting);
    EXPECT_EQ(store.Queue().size(), 1u);  // on the device before any answer
    Step(3);
    EXPECT_EQ(board().placement().state, OnlineBoard::Placement::State::Placed);
    EXPECT_EQ(board().placement().rank, 1);
    EXPECT_EQ(board().placement().size, 1);
    EXPECT_TRUE(store.Queue().empty());
    ASSERT_EQ(server.results.size(), 1u);
    EXPECT_EQ(server.results[0].claimedScore, 4120);
    EXPECT_EQ(server.results[0].record, "record 1\nend 10\n");
}

TEST_F(OnlineBoardTest, ARefusedResultIsDroppedAndLoggedOnce) {
    Step(3);
    server.refuseNext = true;
    Submit(7);
    Step(200);
    EXPECT_EQ(board().placement().state, OnlineBoard::Placement::State::Refused);
    EXPECT_EQ(board().placement().reason, "record_invalid");
    EXPECT_TRUE(store.Queue().empty());
    EXPECT_EQ(Calls("POST", "/v1/results"), 1);
    int lines = 0;
    for (auto& line : services.log.Lines()) lines += line.find("refused the result of level 7") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(Logged("record_invalid: Taps past the clock"));
}

TEST_F(OnlineBoardTest, AResultTheServerCouldNotTakeWaitsAcrossARestartAndBacksOff) {
    Step(3);
    Submit(7);
    server.failNext = 1000;  // the server is away from here on
    Step(3);
    EXPECT_EQ(board().placement().state, OnlineBoard::Placement::State::Queued);
    ASSERT_EQ(store.Queue().size(), 1u);
    EXPECT_EQ(store.Queue()[0].attempts, 1);
    EXPECT_EQ(store.Queue()[0].nextAttemptAt, store.now + 30);

    Step(120);
    EXPECT_EQ(Calls("POST", "/v1/results"), 1);  // backing off
    store.now += 30;
    Step(3);
    EXPECT_EQ(Calls("POST", "/v1/results"), 2);
    EXPECT_EQ(store.Queue()[0].attempts, 2);
    EXPECT_EQ(store.Queue()[0].nextAttemptAt, store.now + 60);  // doubled

    Start();  // the game is closed and opened again: the result is still there and tried at once
    Step(3);
    EXPECT_EQ(Calls("POST", "/v1/results"), 3);
    ASSERT_EQ(store.Queue().size(), 1u);
    EXPECT_EQ(store.Queue()[0].attempts, 3);
    EXPECT_EQ(store.Queue()[0].nextAttemptAt, store.now + 120);  // the backoff goes on across the restart
    Step(120);
    EXPECT_EQ(Calls("POST", "/v1/results"), 3);

    server.failNext = 0;
    store.now += 119;
    Step(3);
    EXPECT_EQ(Calls("POST", "/v1/results"), 3);
    store.now += 1;
    Step(3);
    EXPECT_TRUE(store.Queue().empty());
    EXPECT_EQ(server.results.size(), 1u);
}

TEST_F(OnlineBoardTest, AResultSentAgainAfterAKillCountsOnce) {
    Step(3);
    Submit(7);
    server.AnswerFake(http, kBase, 30);
    Step(10);  // the server has the result; the game is killed before the answer
    ASSERT_EQ(server.results.size(), 1u);
    ASSERT_EQ(store.Queue().size(), 1u);
    server.AnswerFake(http, kBase);
    Start();
    Step(3);
    EXPECT_TRUE(store.Queue().empty());
    EXPECT_EQ(server.results.size(), 1u);
    EXPECT_EQ(Calls("POST", "/v1/results"), 2);
}

TEST_F(OnlineBoardTest, ResultsGoOutOneAtATime) {
    Step(3);
    const auto three = TicketFor(3), four = TicketFor(4);
    board().Submit(three, "a", 1);
    board().Submit(four, "b", 2);
    EXPECT_EQ(store.Queue().size(), 2u);
    Step(1);
    EXPECT_EQ(http.inFlight(), 1u);
    Step(5);
    EXPECT_TRUE(store.Queue().empty());
    EXPECT_EQ(server.results.size(), 2u);
}

TEST(OnlineBoardNickname, Rules) {
    struct Case {
        std::string name;
        std::optional<std::string> kept;
    };
    std::string accents;  // twenty characters of two bytes each
    for (int i = 0; i < 20; ++i) accents += "\xC3\xA9";
    const Case cases[] = {
        {"Mai", "Mai"},
        {"  Mai Anh \t", "Mai Anh"},
        {"Nguy\xE1\xBB\x85n", "Nguy\xE1\xBB\x85n"},    // a letter of three bytes
        {std::string(20, 'x'), std::string(20, 'x')},  // 20 characters
        {accents, accents},
        {accents + "\xC3\xA9", std::nullopt},
        {std::string(21, 'x'), std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"Mai\nAnh", std::nullopt},         // a control character
        {"Mai\xE2\x80\x8B", std::nullopt},  // a zero-width space (a format character)
        {"\xE2\x80\xAE"
         "evil",
         std::nullopt},                  // a right-to-left override
        {"Mai\xC3", std::nullopt},       // cut in the middle of a character
        {"\xC0\xAF", std::nullopt},      // an overlong encoding
        {"\xED\xA0\x80", std::nullopt},  // a surrogate
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        std::string problem;
        auto kept = OnlineBoard::CheckNickname(c.name, problem);
        EXPECT_EQ(kept, c.kept) << problem;
        EXPECT_EQ(problem.empty(), kept.has_value());
    }
}

TEST_F(OnlineBoardTest, ANicknameChangeIsCheckedSentAndKept) {
    Step(3);
    board().ChangeNickname("   ");
    EXPECT_EQ(board().nicknameState(), OnlineBoard::NicknameState::Refused);
    EXPECT_EQ(Calls("PUT", "/v1/players/me"), 0);
    board().ChangeNickname("  Mai  ");
    EXPECT_EQ(board().nicknameState(), OnlineBoard::NicknameState::Sending);
    Step(3);
    EXPECT_EQ(board().nicknameState(), OnlineBoard::NicknameState::Saved);
    EXPECT_EQ(board().nickname(), "Mai");
    EXPECT_EQ(store.Player()->nickname, "Mai");
    EXPECT_EQ(http.calls().back().body, R"({"nickname":"Mai"})");
}

TEST_F(OnlineBoardTest, TheGlobalViewHasTheTopAndThePlayersPlace) {
    Step(3);
    Submit(7);
    Step(3);
    board().RefreshGlobal();
    EXPECT_EQ(board().global().state, OnlineBoard::GlobalView::State::Loading);
    Step(3);
    const auto& view = board().global();
    ASSERT_EQ(view.state, OnlineBoard::GlobalView::State::Loaded);
    EXPECT_EQ(view.size, 1);
    ASSERT_EQ(view.top.size(), 1u);
    EXPECT_EQ(view.top[0].nickname, "Player 4821");
    EXPECT_EQ(view.top[0].score, 7);
    ASSERT_TRUE(view.me);
    EXPECT_EQ(view.me->rank, 1);

    // A new name is shown on the board as soon as the server has it.
    board().ChangeNickname("Mai");
    Step(6);
    ASSERT_EQ(board().global().state, OnlineBoard::GlobalView::State::Loaded);
    EXPECT_EQ(board().global().top[0].nickname, "Mai");

    server.failNext = 1;
    board().RefreshGlobal();
    Step(3);
    EXPECT_EQ(board().global().state, OnlineBoard::GlobalView::State::Failed);
}

}  // namespace
