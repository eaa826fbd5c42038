// The global leaderboard's client: registration, tickets, the result queue
// and the boards, each a request answered in a later frame.
#include "state/online_board.h"

#include <algorithm>
#include <utility>

#include "engine/services.h"
#include "platform/json.h"

// Talks to the leaderboard server without blocking: a method starts a request, and Update picks up
// the answer in a later frame once it is done. Registration comes first, because its token
// authorises tickets, results and nickname changes; the top list can be read without it. A match
// asks for a ticket with AskTicket, collects it with TakeTicket and passes its record to Submit,
// which queues the result in the store. Update then sends one queued result at a time, and the
// answer's status decides whether it is removed or rescheduled.
OnlineBoard* OnlineBoard::instance = nullptr;

namespace {

using platform::Json;

/// Reads an answer's JSON object; null when the body is not one.
std::optional<Json> AnswerObject(const platform::HttpRequest& request) {
    // The parser's message is discarded: callers treat a malformed body just like one that lacks
    // the expected fields.
    std::string problem;
    auto json = platform::ParseJson(request.body(), problem);
    if (!json || !json->is_object()) return std::nullopt;
    return json;
}

// A missing key and a value of another type both give an empty string, so callers need only one
// test for a usable field.
std::string Text(const Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Tells an absent number from a real 0, which Count does not. A value written with a fraction,
// such as 3.0, is not an integer to the JSON library and counts as absent.
std::optional<std::int64_t> Integer(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

/// A status after which the same request may well succeed later: no answer,
/// a time-out, too many requests, the server's own trouble.
bool WorthRetrying(int status) { return status == 0 || status == 408 || status == 429 || status >= 500; }

std::vector<OnlineBoard::Entry> Entries(const Json& o) {
    std::vector<OnlineBoard::Entry> out;
    auto it = o.find("entries");
    if (it == o.end() || !it->is_array()) return out;
    for (const Json& e : *it) {
        if (!e.is_object()) continue;
        auto rank = Integer(e, "rank");
        auto score = Integer(e, "score");
        // A bad row is skipped without rejecting the rest of the page. The upper limit on the rank
        // keeps the cast to int below in range.
        if (!rank || !score || *rank < 1 || *rank > 1'000'000'000) continue;
        out.push_back({static_cast<int>(*rank), Text(e, "player_id"), Text(e, "nickname"), *score});
        if (out.size() == 100) break;  // the server's largest page
    }
    return out;
}

// Missing or negative values become 0 and huge ones 1,000,000,000, so the result fits an int and 0
// can stand for "not given".
int Count(const Json& o, const char* key) {
    auto v = Integer(o, key);
    return v ? static_cast<int>(std::clamp<std::int64_t>(*v, 0, 1'000'000'000)) : 0;
}

/// Decodes one UTF-8 character at `i`; false on a malformed sequence.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& out) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    // The lead byte's top bits give the sequence length; a stray continuation byte gives 0. For
    // the bytes C3 A9, C3 >> 5 is 6, so n is 2; the payload bits 3 and 0x29 then combine to (3 <<
    // 6) | 0x29 = 0xE9.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Must come before the loop, which reads up to n - 1 bytes past the lead byte.
    if (n == 0 || i + n > s.size()) return false;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Indexed by sequence length: the smallest character that needs that many bytes. C0 80 decodes
    // to 0, which is below 0x80 for two bytes, and is refused.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;  // overlong, surrogate
    // The outputs change only on success, so after a failure `i` still points at the malformed
    // sequence.
    out = cp;
    i += n;
    return true;
}

/// Unicode's control (Cc) and format (Cf) characters.
bool IsControlOrFormat(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    // Inclusive ranges, with a single character written as a pair of equal ends. U+200D, the zero
    // width joiner, falls in one of them, so emoji joined with it are refused in nicknames.
    static constexpr std::pair<char32_t, char32_t> kFormat[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (auto [lo, hi] : kFormat)
        if (c >= lo && c <= hi) return true;
    return false;
}

}  // namespace

void OnlineBoard::CreateObject(platform::Scene& scene, std::string serverUrl) {
    // A repeated call keeps the existing object and its server address; the new address is
    // ignored.
    if (instance != nullptr) return;
    auto& o = scene.CreateObject("OnlineBoard");
    auto& board = o.AddComponent<OnlineBoard>();
    // The address is stored only after the component has been added, so OnCreate must not depend
    // on it. Url reads it afresh for each request.
    board.serverUrl = std::move(serverUrl);
}

void OnlineBoard::OnCreate() {
    object().KeepAcrossScreens();
    // A second component removes its own object and returns before it touches the store, leaving
    // the first one in charge.
    if (instance != nullptr) {
        scene().Destroy(&object());
        return;
    }
    instance = this;
    store_ = services().online;
    player_ = store_->Player();
    // Results left from an earlier run that may be sent now show as queued
    // until an answer comes; the schedule of each one is kept.
}

void OnlineBoard::OnDestroy() {
    // The check matters for a duplicate: its destruction must not clear the pointer to the live
    // instance.
    if (instance == this) instance = nullptr;
}

std::string OnlineBoard::Url(std::string_view path) const {
    // Works on a copy, because trailing slashes are cut off it: the paths begin with "/", and the
    // join would otherwise hold two.
    std::string base = serverUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + std::string(path);
}

std::shared_ptr<platform::HttpRequest> OnlineBoard::Call(std::string method, std::string_view path, std::string body,
                                                         bool auth) {
    platform::HttpCall call;
    call.method = std::move(method);
    call.url = Url(path);
    call.body = std::move(body);
    // Without a player the request still goes out, only without the header, so callers that need
    // authorisation test player_ first.
    if (auth && player_) call.headers.emplace_back("Authorization", "Bearer " + player_->token);
    return services().http->Send(std::move(call));
}

std::int64_t OnlineBoard::RetryDelay(int attempts) {
    // The wait doubles from 30 s: attempt 1 gives 30, attempt 2 gives 60, attempt 7 gives 1920.
    // From attempt 8 on, 30 << 7 = 3840 is cut to 3600. The clamp also keeps the shift small
    // however many attempts there were.
    const int doublings = std::clamp(attempts - 1, 0, 7);
    return std::min<std::int64_t>(std::int64_t{30} << doublings, 3600);
}

// Expects {"error": {"code": ..., "message": ...}}. An empty result means no usable code, and
// `message` is left untouched when there is no error object.
std::string OnlineBoard::ErrorCode(const platform::HttpRequest& request, std::string* message) {
    auto json = AnswerObject(request);
    if (!json) return {};
    auto it = json->find("error");
    if (it == json->end() || !it->is_object()) return {};
    if (message) *message = Text(*it, "message");
    return Text(*it, "code");
}

// --- frame step -------------------------------------------------------------------------
void OnlineBoard::Update() {
    // The order below lets one answer lead to the next request in the same frame: a finished
    // registration provides the player that SendNext needs, and a finished result frees sending_
    // for the next one.
    const std::int64_t now = store_->Now();
    if (registering_ && registering_->IsDone()) FinishRegistration();
    if (!player_ && !registering_ && now >= registerAt_) Register();
    if (ticketRequest_ && ticketRequest_->IsDone()) FinishTicket();
    if (sending_ && sending_->IsDone()) FinishResult();
    if (!sending_ && player_) SendNext();
    if (nicknameRequest_ && nicknameRequest_->IsDone()) FinishNickname();
    if ((topRequest_ && topRequest_->IsDone()) || (aroundRequest_ && aroundRequest_->IsDone())) FinishGlobal();
}

// --- the player --------------------------------------------------------------------------
void OnlineBoard::Register() { registering_ = Call("POST", "/v1/players", "{}", false); }

void OnlineBoard::FinishRegistration() {
    // Moving the request out empties the member, so Update does not finish it twice and a new one
    // may start. The other Finish methods do the same.
    auto request = std::move(registering_);
    platform::Log& log = services().log;
    if (request->succeeded()) {
        if (auto json = AnswerObject(*request)) {
            platform::OnlinePlayer player{Text(*json, "player_id"), Text(*json, "token"), Text(*json, "nickname")};
            // Both fields are required, since the token authorises later calls. An answer without
            // them falls through to the retry below, like a failed request.
            if (!player.playerId.empty() && !player.token.empty()) {
                store_->SavePlayer(player);
                player_ = std::move(player);
                log.Write("Registered with the leaderboard server as " + player_->nickname + " (player " +
                          player_->playerId + ").");
                registerFailures_ = 0;
                // A board that was already requested was fetched without a player, so it is
                // fetched again to include the player's surroundings.
                if (global_.state != GlobalView::State::Idle) RefreshGlobal();
                // Sends the ticket request that AskTicket had to put off while registration was
                // running. TakeTicket clears the wish, so a match that has already started asks
                // for nothing.
                if (std::exchange(ticketWanted_, false)) AskTicket(ticketLevel_);
                return;
            }
        }
        log.Write("The leaderboard server's registration answer has no player id and token; trying again later.");
    } else if (registerFailures_ == 0) {
        log.Write("Cannot register with the leaderboard server (" + request->error() +
                  "); trying again later, matches count on this device meanwhile.");
    }
    ++registerFailures_;
    // The count is raised first, so the first failure waits 30 s and the second 60 s. Update
    // registers again once this time is reached.
    registerAt_ = store_->Now() + RetryDelay(registerFailures_);
}

std::optional<std::string> OnlineBoard::CheckNickname(std::string_view name, std::string& problem) {
    std::size_t begin = 0, end = name.size();
    while (begin < end && (name[begin] == ' ' || name[begin] == '\t')) ++begin;
    while (end > begin && (name[end - 1] == ' ' || name[end - 1] == '\t')) --end;
    // Only spaces and tabs at the ends are removed. Spaces inside the name stay, while a tab
    // inside is refused as a control character.
    const std::string_view trimmed = name.substr(begin, end - begin);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < trimmed.size();) {
        char32_t c = 0;
        if (!NextCodePoint(trimmed, i, c)) {
            problem = "The name is not valid text.";
            return std::nullopt;
        }
        if (IsControlOrFormat(c)) {
            problem = "The name has a character that cannot be shown.";
            return std::nullopt;
        }
        // The length is counted in code points, not bytes: "é" as one code point takes two bytes
        // but counts once.
        ++chars;
    }
    if (chars == 0) {
        problem = "The name is empty.";
        return std::nullopt;
    }
    if (chars > kNicknameChars) {
        problem = "The name is longer than 20 characters.";
        return std::nullopt;
    }
    return std::string(trimmed);
}

void OnlineBoard::ChangeNickname(std::string_view name) {
    std::string problem;
    auto checked = CheckNickname(name, problem);
    if (!checked) {
        nicknameState_ = NicknameState::Refused;
        nicknameMessage_ = problem;
        return;
    }
    if (!player_) {
        nicknameState_ = NicknameState::Failed;
        nicknameMessage_ = "Not connected to the leaderboard yet.";
        return;
    }
    // Kept until the answer comes, because FinishNickname falls back on it when the server's
    // answer names no nickname.
    nicknameSent_ = *checked;
    nicknameState_ = NicknameState::Sending;
    nicknameMessage_ = "Saving...";
    nicknameRequest_ = Call("PUT", "/v1/players/me", Json{{"nickname", nicknameSent_}}.dump(), true);
}

void OnlineBoard::FinishNickname() {
    auto request = std::move(nicknameRequest_);
    if (request->succeeded()) {
        auto json = AnswerObject(*request);
        const std::string given = json ? Text(*json, "nickname") : std::string();
        player_->nickname = given.empty() ? nicknameSent_ : given;
        store_->SavePlayer(*player_);
        nicknameState_ = NicknameState::Saved;
        nicknameMessage_ = "Saved.";
        // The loaded rows may still show the old nickname, so a board that has been opened is read
        // again.
        if (global_.state != GlobalView::State::Idle) RefreshGlobal();
        return;
    }
    // This code means the name itself was turned down, so another name is needed; other failures
    // end as Failed below, where the same name may be tried again.
    if (ErrorCode(*request) == "bad_nickname") {
        nicknameState_ = NicknameState::Refused;
        nicknameMessage_ = "The server does not take that name.";
        return;
    }
    nicknameState_ = NicknameState::Failed;
    nicknameMessage_ = "Not connected; the name was not changed.";
    services().log.Write("Cannot change the nickname on the leaderboard server (" + request->error() + ").");
}

// --- tickets ------------------------------------------------------------------------------
void OnlineBoard::AskTicket(int level) {
    ticket_.reset();
    ticketRequest_.reset();  // an answer to an earlier Play no longer matters
    ticketLevel_ = level;
    // Remembers the wish only while a registration is under way. Between two registration attempts
    // nothing is remembered, and the match gets no ticket.
    ticketWanted_ = !player_ && registering_;
    if (!player_) return;
    ticketRequest_ = Call("POST", "/v1/tickets", Json{{"level", level}}.dump(), true);
}

void OnlineBoard::FinishTicket() {
    auto request = std::move(ticketRequest_);
    if (request->status() == 401) {
        // The server no longer knows this device's token (its store was
        // reset): the device registers again, and this match counts locally.
        services().log.Write("The leaderboard server does not know this device's player; it registers again.");
        player_.reset();
        // Zero makes registration due at once, so the next Update starts it without waiting out a
        // delay.
        registerAt_ = 0;
        return;
    }
    if (!request->succeeded()) {
        services().log.Write("No leaderboard ticket for level " + std::to_string(ticketLevel_) + " (" +
                             request->error() + "); the match counts on this device only.");
        return;
    }
    auto json = AnswerObject(*request);
    auto seed = json ? Integer(*json, "seed") : std::nullopt;
    auto level = json ? Integer(*json, "level") : std::nullopt;
    const std::string id = json ? Text(*json, "ticket") : std::string();
    // The seed must fit 32 unsigned bits, as the cast below would otherwise change it. A missing
    // level compares unequal to ticketLevel_, so it is refused like a wrong one.
    if (id.empty() || !seed || *seed < 0 || *seed > 0xFFFFFFFFll || level != ticketLevel_) {
        services().log.Write("The leaderboard server's ticket answer is not a ticket for level " +
                             std::to_string(ticketLevel_) + "; the match counts on this device only.");
        return;
    }
    ticket_ = Ticket{id, ticketLevel_, static_cast<std::uint32_t>(*seed), Text(*json, "levels_digest")};
}

std::optional<OnlineBoard::Ticket> OnlineBoard::TakeTicket(int level) {
    ticketRequest_.reset();  // too late now: the match is played without it
    ticketWanted_ = false;
    // A ticket for another level is discarded, not kept for later. A matching one is moved out, so
    // a second call returns nothing.
    if (!ticket_ || ticket_->level != level) {
        ticket_.reset();
        return std::nullopt;
    }
    return std::exchange(ticket_, std::nullopt);
}

// --- results ------------------------------------------------------------------------------
void OnlineBoard::Submit(const Ticket& ticket, std::string record, std::int64_t claimedScore) {
    platform::QueuedResult result;
    result.ticket = ticket.id;
    result.level = ticket.level;
    result.record = std::move(record);
    result.claimedScore = claimedScore;
    if (!store_->Enqueue(result))
        services().log.Write("The result of level " + std::to_string(ticket.level) +
                             " could not be written to the device; it is sent from memory this run only.");
    // Starts a fresh placement, so rank and size from the previous match do not linger. Its ticket
    // is how SendNext and FinishResult recognise the result it belongs to.
    placement_ = Placement{};
    placement_.state = Placement::State::Waiting;
    placement_.ticket = ticket.id;
    placement_.level = ticket.level;
}

std::size_t OnlineBoard::queued() const { return store_->Queue().size(); }

void OnlineBoard::SendNext() {
    const std::int64_t now = store_->Now();
    // Takes the first result that is due and stops there, as one request runs at a time. A result
    // still waiting out its delay does not hold up those behind it.
    for (const platform::QueuedResult& q : store_->Queue()) {
        // A start is a good moment to try (the network may be back): each
        // result is sent once at once, and the backoff goes on from there.
        const bool firstThisRun = std::find(tried_.begin(), tried_.end(), q.id) == tried_.end();
        if (!firstThisRun && q.nextAttemptAt > now) continue;
        if (firstThisRun) tried_.push_back(q.id);
        Json body{{"ticket", q.ticket}, {"record", q.record}, {"claimed_score", q.claimedScore}};
        sending_ = Call("POST", "/v1/results", body.dump(), true);
        // Remembers the id, not a reference, because the queue may change before the answer
        // arrives.
        sendingId_ = q.id;
        if (placement_.ticket == q.ticket) placement_.state = Placement::State::Waiting;
        return;
    }
}

void OnlineBoard::FinishResult() {
    auto request = std::move(sending_);
    // A copy, because Remove and Reschedule below change the queue while the result's fields are
    // still needed.
    std::optional<platform::QueuedResult> sent;
    for (auto& q : store_->Queue())
        if (q.id == sendingId_) sent = q;
    if (!sent) return;
    platform::Log& log = services().log;
    // Older results may be answered while the player looks at the latest match; only the answer
    // for that match's ticket may change the shown placement.
    const bool ours = placement_.ticket == sent->ticket;
    const std::string what = "the result of level " + std::to_string(sent->level);
    if (request->succeeded()) {
        store_->Remove(sent->id);
        sendFailing_ = false;
        auto json = AnswerObject(*request);
        const Json* place = nullptr;
        if (json) {
            auto it = json->find("placement");
            if (it != json->end() && it->is_object()) place = &*it;
        }
        if (ours) {
            placement_.state = Placement::State::Placed;
            // A rank of 0 tells that the server took the result but gave no usable placement.
            placement_.rank = place ? Count(*place, "rank") : 0;
            placement_.size = place ? Count(*place, "size") : 0;
            // Only a JSON true counts; a missing key, 1 or "true" leaves it false.
            placement_.completed = json && json->value("completed", Json(false)) == Json(true);
        }
        log.Write("The leaderboard server took " + what + ".");
        return;
    }
    const int status = request->status();
    if (!WorthRetrying(status)) {
        // Definitive: the same result would be refused again.
        std::string message;
        const std::string code = ErrorCode(*request, &message);
        store_->Remove(sent->id);
        log.Write("The leaderboard server refused " + what + " (HTTP " + std::to_string(status) +
                  (code.empty() ? "" : ", " + code) + (message.empty() ? "" : ": " + message) + "); it is dropped.");
        if (ours) {
            placement_.state = Placement::State::Refused;
            placement_.reason = code;
        }
        return;
    }
    const int attempts = sent->attempts + 1;
    const std::int64_t delay = RetryDelay(attempts);
    // Stores the raised attempt count along with the time, so the delay keeps growing from there:
    // after two failures the third one waits 120 s.
    store_->Reschedule(sent->id, attempts, store_->Now() + delay);
    if (!sendFailing_)
        log.Write("Cannot send " + what + " to the leaderboard server (" + request->error() + "); kept, next try in " +
                  std::to_string(delay) + " s.");
    // Only the first failure in a row is logged; the next accepted result clears the flag.
    sendFailing_ = true;
    if (ours) placement_.state = Placement::State::Queued;
}

// --- the global board ----------------------------------------------------------------------
void OnlineBoard::RefreshGlobal() {
    global_.state = GlobalView::State::Loading;
    topRequest_ = Call("GET", std::string("/v1/boards/") + kHighestLevel + "?limit=10&offset=0", {}, false);
    // Drops an earlier request, so that without a player FinishGlobal does not wait for or read an
    // outdated answer.
    aroundRequest_.reset();
    if (player_)
        aroundRequest_ = Call("GET", std::string("/v1/boards/") + kHighestLevel + "/around-me?radius=5", {}, true);
}

void OnlineBoard::FinishGlobal() {
    // Both answers are read together, so the panel never shows half a view.
    if ((topRequest_ && !topRequest_->IsDone()) || (aroundRequest_ && !aroundRequest_->IsDone())) return;
    auto top = std::move(topRequest_);
    auto around = std::move(aroundRequest_);
    auto topJson = top && top->succeeded() ? AnswerObject(*top) : std::nullopt;
    if (!topJson) {
        // Only the state changes here, so the rows of the last successful load stay in global_.
        global_.state = GlobalView::State::Failed;
        if (top) services().log.Write("Cannot read the global leaderboard (" + top->error() + ").");
        return;
    }
    GlobalView view;
    view.state = GlobalView::State::Loaded;
    view.size = Count(*topJson, "size");
    view.top = Entries(*topJson);
    if (view.top.size() > 10) view.top.resize(10);
    // The player's surroundings are optional: if that request failed or was never made, the top
    // list is still shown, with `me` and `around` left empty.
    if (auto aroundJson = around && around->succeeded() ? AnswerObject(*around) : std::nullopt) {
        auto me = aroundJson->find("me");
        if (me != aroundJson->end() && me->is_object()) {
            auto rank = Integer(*me, "rank");
            auto score = Integer(*me, "score");
            if (rank && score && *rank >= 1)
                view.me = Entry{static_cast<int>(std::min<std::int64_t>(*rank, 1'000'000'000)), playerId(), nickname(),
                                *score};
        }
        view.around = Entries(*aroundJson);
    }
    // Replaces the whole view at once, so nothing from an earlier load is mixed with the new rows.
    global_ = std::move(view);
}
