#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/modes.hpp"

// What the service reads from a request: bodies, the credential, modes and spans. Everything
// here is pure; anything that does not fit is an ApiError naming the fault.
namespace scores {

struct ApiError {
    int status = 400;
    std::string code;
    std::string message;
    nlohmann::json extra = nlohmann::json::object();  // fields beside error and message
    int retryAfter = 0;                               // seconds; 0 sends no Retry-After
};

// The answer body of an error: {"error": code, "message": …, extra fields…}.
std::string errorBody(const ApiError& error);

ApiError badField(std::string code, std::string_view field, std::string message);

template <typename T>
using Parsed = std::variant<T, ApiError>;

inline constexpr std::size_t kMaxBodyBytes = 256 * 1024;
inline constexpr std::int64_t kMaxScore = 2147483647;

struct RegisterRequest {
    std::optional<std::string> nickname;
};
struct NicknameRequest {
    std::string nickname;
};
struct GameRequest {
    int mode = 0;
};
struct SubmissionRequest {
    std::string gameId;
    std::int64_t score = 0;
    std::string record;  // base64 text as sent
};

Parsed<RegisterRequest> parseRegister(std::string_view body);
Parsed<NicknameRequest> parseNickname(std::string_view body);
Parsed<GameRequest> parseGame(std::string_view body);
Parsed<SubmissionRequest> parseSubmission(std::string_view body);

// "Bearer <player_id>.<secret>"; the id canonical, the secret 43 base64url characters.
struct Credential {
    std::string playerId;
    std::string secret;
};
std::optional<Credential> parseAuthorization(std::string_view header);

// Modes by the keys of the game's mode table ("Easy" 0, "Normal" 1, "Hard" 2, "Time" 3);
// spans "all" 0, "week" 1, "today" 2.
std::optional<int> parseMode(std::string_view name);
std::string_view modeName(int mode);
std::optional<int> parseSpan(std::string_view name);
std::string_view spanName(int span);

// The table's numbers run from 0 to its size - 1.
inline constexpr int kModeCount = static_cast<int>(modes::kModes.size());
inline constexpr int kSpanCount = 3;

}  // namespace scores
