// The bodies the API takes, read and checked apart from any connection (the
// fuzz target feeds them directly): a JSON object with only the fields the
// route names, each of its kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace server {

/// Why a request is refused: its status, a snake_case code, one sentence,
/// and an optional hint.
struct RequestError {
    int status = 400;
    std::string code, message, hint;
};

template <typename T>
using Parsed = std::variant<T, RequestError>;

struct PlayerBody {
    std::optional<std::string> nickname;  ///< trimmed and checked
};
struct TicketBody {
    std::int64_t level = 0;
};
struct ResultBody {
    std::string ticket, record;
    std::int64_t claimedScore = 0;
};

/// POST /v1/players ({} or {"nickname"}) and PUT /v1/players/me
/// ({"nickname"}, `nicknameRequired`).
Parsed<PlayerBody> ParsePlayerBody(std::string_view body, bool nicknameRequired);
/// POST /v1/tickets: {"level": N}.
Parsed<TicketBody> ParseTicketBody(std::string_view body);
/// POST /v1/results: {"ticket", "record", "claimed_score"}.
Parsed<ResultBody> ParseResultBody(std::string_view body);

/// A nickname after trimming: 1 to 20 characters, none a control or format
/// character. Nothing when it is not acceptable.
std::optional<std::string> CleanNickname(const std::string& raw);

}  // namespace server
