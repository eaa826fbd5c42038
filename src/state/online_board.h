// The global leaderboard's client: this device's player, a ticket for each
// match, the results waiting for the server, and the boards it shows.
//
// One per run, on an object kept across screens, made by a screen's build
// when the game has a leaderboard server (`leaderboard_url`). Every request
// goes through the HTTP service and is answered in a later frame; nothing
// here waits. What must outlive the run (the player, the queued results) is
// in the OnlineStore service, written before the call that changed it
// returns.
//
//   registering -> registered            POST /v1/players, once per device
//   Play pressed -> ticket asked         POST /v1/tickets; taken when the board is built
//   verdict -> result queued -> sent     POST /v1/results, retried with backoff until
//                                        the server has it (200) or refuses it for good;
//                                        each start tries every queued result once at once
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene.h"
#include "platform/http.h"
#include "platform/online_store.h"

class OnlineBoard final : public platform::Component {
public:
    /// The run's client; null without a leaderboard server.
    static OnlineBoard* instance;
    /// Makes the run's client on an object kept across screens, unless one
    /// exists; `serverUrl` is the server's address (no trailing slash needed).
    static void CreateObject(platform::Scene& scene, std::string serverUrl);

    /// A ticket the server gave for one match.
    struct Ticket {
        std::string id;
        int level = 0;
        std::uint32_t seed = 0;
        std::string levelsDigest;
    };
    /// Where the latest submitted result stands.
    struct Placement {
        enum class State {
            None,     ///< no ticketed match this run
            Waiting,  ///< sent or about to be; no answer yet
            Queued,   ///< the server could not be reached; kept and sent later
            Placed,   ///< the server ranked it
            Refused,  ///< the server refused it for good
        };
        State state = State::None;
        std::string ticket;
        int level = 0;
        int rank = 0;
        int size = 0;
        bool completed = false;
        std::string reason;  ///< why it was refused
    };
    struct Entry {
        int rank = 0;
        std::string playerId;
        std::string nickname;
        std::int64_t score = 0;
    };
    /// The global board of the highest completed level, as last fetched.
    struct GlobalView {
        enum class State { Idle, Loading, Loaded, Failed };
        State state = State::Idle;
        int size = 0;
        std::vector<Entry> top;     ///< the first 10
        std::optional<Entry> me;    ///< the player's own rank and score, if ranked
        std::vector<Entry> around;  ///< the entries around the player
    };
    enum class NicknameState { Idle, Sending, Saved, Refused, Failed };

    /// The board the leaderboard panel shows.
    static constexpr const char* kHighestLevel = "highest_level";
    /// Longest nickname, in characters after trimming.
    static constexpr std::size_t kNicknameChars = 20;

    // --- the player --------------------------------------------------------------------
    /// Whether this device has its player (registered now or in an earlier run).
    bool registered() const { return player_.has_value(); }
    std::string nickname() const { return player_ ? player_->nickname : std::string(); }
    std::string playerId() const { return player_ ? player_->playerId : std::string(); }
    /// `name` trimmed of spaces at both ends, or why it cannot be a nickname:
    /// 1 to 20 characters of valid UTF-8, none of them a control or format
    /// character (the server holds the same rules).
    static std::optional<std::string> CheckNickname(std::string_view name, std::string& problem);
    /// Sends a new nickname (checked first); nicknameState() follows it.
    void ChangeNickname(std::string_view name);
    NicknameState nicknameState() const { return nicknameState_; }
    /// What the last change came to, in one sentence for the player.
    const std::string& nicknameMessage() const { return nicknameMessage_; }

    // --- tickets -----------------------------------------------------------------------
    /// Asks for a ticket for `level` (Play pressed); an earlier ticket not yet
    /// taken is dropped.
    void AskTicket(int level);
    /// The ticket for `level` if it has come, taken: the match is then played
    /// for the global board. Without one the match counts only locally.
    std::optional<Ticket> TakeTicket(int level);

    // --- results -----------------------------------------------------------------------
    /// Queues a ticketed match's result (written through at once) and sends it.
    void Submit(const Ticket& ticket, std::string record, std::int64_t claimedScore);
    const Placement& placement() const { return placement_; }
    /// Results waiting for the server.
    std::size_t queued() const;

    // --- the global board ------------------------------------------------------------
    /// Fetches the top of the board and, once registered, the player's place.
    void RefreshGlobal();
    const GlobalView& global() const { return global_; }

    /// Seconds before the n-th retry of a send that failed (n from 1):
    /// 30 s doubling, at most an hour.
    static std::int64_t RetryDelay(int attempts);

    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;

    std::string serverUrl;

private:
    std::string Url(std::string_view path) const;
    std::shared_ptr<platform::HttpRequest> Call(std::string method, std::string_view path, std::string body, bool auth);
    void Register();
    void SendNext();
    void FinishRegistration();
    void FinishTicket();
    void FinishResult();
    void FinishNickname();
    void FinishGlobal();
    /// The error code of a web API's error answer, or "".
    static std::string ErrorCode(const platform::HttpRequest& request, std::string* message = nullptr);

    platform::OnlineStore* store_ = nullptr;
    std::optional<platform::OnlinePlayer> player_;

    std::shared_ptr<platform::HttpRequest> registering_;
    std::int64_t registerAt_ = 0;  // Unix seconds of the next try
    int registerFailures_ = 0;

    std::shared_ptr<platform::HttpRequest> ticketRequest_;
    int ticketLevel_ = 0;
    // Play came while the device was still registering: the ticket is asked
    // for as soon as the registration answers.
    bool ticketWanted_ = false;
    std::optional<Ticket> ticket_;

    std::shared_ptr<platform::HttpRequest> sending_;
    std::int64_t sendingId_ = 0;
    std::vector<std::int64_t> tried_;  // results sent at least once in this run
    bool sendFailing_ = false;         // the last send failed; logged until one succeeds

    std::shared_ptr<platform::HttpRequest> nicknameRequest_;
    std::string nicknameSent_;
    NicknameState nicknameState_ = NicknameState::Idle;
    std::string nicknameMessage_;

    std::shared_ptr<platform::HttpRequest> topRequest_;
    std::shared_ptr<platform::HttpRequest> aroundRequest_;
    GlobalView global_;

    Placement placement_;
};
