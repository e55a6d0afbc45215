// libFuzzer target: the service's request intake. The first byte picks what the rest is fed to:
// a submission, registration, nickname or game body, a credential header, a game id, a
// nickname, or a record (raw bytes, submitted against a game issued for its own seed). Nothing
// may crash or hang, and what is accepted must be what it claims: a parsed body parses the same
// when written out again, an error body is JSON, a game id passes only in the one form this
// key signs, a nickname passes only clean, and a record is accepted only when the verifier
// replays it to its score.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/modes.hpp"
#include "core/nickname_rules.hpp"
#include "records/verifier.hpp"
#include "server/codec.hpp"
#include "server/game_token.hpp"
#include "server/record_check.hpp"
#include "server/requests.hpp"

namespace {

using namespace scores;
using nlohmann::json;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

template <typename T>
const T* accepted(const Parsed<T>& parsed) {
    if (const auto* error = std::get_if<ApiError>(&parsed)) {
        const json body = json::parse(errorBody(*error), nullptr, false);
        require(body.is_object() && body["error"] == error->code);
        require(error->status >= 400 && error->status < 500);
        return nullptr;
    }
    return &std::get<T>(parsed);
}

void submission(std::string_view data) {
    const auto parsed = parseSubmission(data);
    const auto* request = accepted(parsed);
    if (request == nullptr) {
        return;
    }
    require(request->score >= 0 && request->score <= kMaxScore);
    const std::string again =
        json{{"game_id", request->gameId}, {"score", request->score}, {"record", request->record}}
            .dump();
    const auto reparsed = parseSubmission(again);
    const auto* back = accepted(reparsed);
    require(back != nullptr && back->gameId == request->gameId && back->score == request->score &&
            back->record == request->record);
}

void credential(std::string_view data) {
    if (const auto c = parseAuthorization(data)) {
        require(c->playerId.size() == 36 && c->secret.size() == 43);
        require(canonicalUuid(c->playerId) == c->playerId);
    }
}

void gameId(std::string_view data) {
    static const GameTokens tokens(std::string(32, 'k'));
    if (const auto claims = tokens.check(data)) {
        require(tokens.sign(*claims) == data);
    }
}

void nickname(std::string_view data) {
    const auto check = core::checkNickname(data);
    if (check.problem != core::NicknameProblem::none) {
        return;
    }
    const std::string& name = check.nickname;
    require(!name.empty() && name.front() != ' ' && name.back() != ' ');
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < name.size(); ++characters) {
        const std::int32_t cp = core::nextCodePoint(name, pos);
        require(cp >= 0 && !core::isControlCharacter(cp) && !core::isDirectionCharacter(cp));
    }
    require(characters <= core::kMaxNicknameLength);
}

void record(std::string_view data) {
    static const auto verifier = makeRecordVerifier();
    const auto bytes = std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    const records::Verification truth = records::verify(bytes);
    // The game is issued for the record's own seed and mode, long enough ago: only the replay
    // can turn it down.
    GameClaims claims;
    claims.mode = truth.mode;
    claims.seed = truth.seed;
    claims.issuedMs = 0;
    const std::int64_t now = truth.frames / 30 * 1000 + 10'000;
    SubmissionRequest request{"id", truth.recordedScore, encodeBase64(data)};
    const Verdict verdict = judgeRecord(request, claims, now, *verifier);
    require(verdict.digest.size() == 32);
    require((verdict.outcome == Verdict::Outcome::accepted) ==
            (truth.verdict == records::Verdict::ok && modes::find(truth.mode) != nullptr));
    // The same bytes as text that is not base64 never pass.
    SubmissionRequest raw{"id", truth.recordedScore, std::string(data)};
    if (!decodeBase64(raw.record)) {
        require(judgeRecord(raw, claims, now, *verifier).reason == "damaged_record");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 8) {
        case 0:
            submission(rest);
            break;
        case 1:
            accepted(parseRegister(rest));
            break;
        case 2:
            accepted(parseNickname(rest));
            break;
        case 3:
            accepted(parseGame(rest));
            break;
        case 4:
            credential(rest);
            break;
        case 5:
            gameId(rest);
            break;
        case 6:
            nickname(rest);
            break;
        default:
            record(rest);
            break;
    }
    return 0;
}
