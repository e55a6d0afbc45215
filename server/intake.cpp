/*
 * Judges one submitted game record against the claims made for its game and yields a Verdict. The
 * checks run in a fixed order and the first to fail names the reason: the game's age, the base64,
 * then what the verifier read of mode, seeds, scores, board and pace. A verifier that is not
 * available gives the outcome unavailable rather than a rejection.
 */
#include "server/codec.hpp"
#include "server/record_check.hpp"

namespace scores {

std::int64_t framesAllowed(std::int64_t elapsedMs) {
    if (elapsedMs < 0) {
        return 0;
    }
    // 30.6 frames a second plus 150 to spare: 60,000 ms allow 1,836 + 150 = 1,986 frames. Dividing
    // last keeps the integer arithmetic from losing the fraction early.
    return elapsedMs * 30 * 102 / 100'000 + 150;
}

Verdict judgeRecord(const SubmissionRequest& request, const GameClaims& claims, std::int64_t nowMs,
                    const RecordVerifier& verifier) {
    Verdict verdict;
    const auto bytes = decodeBase64(request.record);
    verdict.digest = sha256(bytes ? *bytes : request.record);
    // Returns a copy of the verdict, so detail and replayedScore must be set before the call.
    const auto reject = [&](std::string reason) {
        verdict.outcome = Verdict::Outcome::rejected;
        verdict.reason = std::move(reason);
        return verdict;
    };
    if (nowMs - claims.issuedMs > kGameLifetimeMs) {
        return reject("expired");
    }
    if (!bytes) {
        verdict.detail = "the record is not valid base64";
        return reject("damaged_record");
    }
    if (!verifier.available()) {
        verdict.outcome = Verdict::Outcome::unavailable;
        return verdict;
    }
    const RecordReading reading = verifier.verify(*bytes);
    if (!reading.facts) {
        verdict.detail = reading.damage.substr(0, 200);
        return reject("damaged_record");
    }
    const RecordFacts& facts = *reading.facts;
    if (facts.mode != claims.mode) {
        return reject("mode_mismatch");
    }
    if (facts.seed != claims.seed) {
        return reject("seed_mismatch");
    }
    if (!facts.laterSeedsFollow) {
        verdict.detail = facts.problem.substr(0, 200);
        return reject("seed_mismatch");
    }
    if (facts.replayedScore != facts.recordedScore || facts.recordedScore != request.score) {
        verdict.replayedScore = facts.replayedScore;
        verdict.detail = facts.problem.substr(0, 200);
        return reject("score_mismatch");
    }
    if (!facts.replays) {
        verdict.detail = facts.problem.substr(0, 200);
        return reject("board_mismatch");
    }
    if (facts.frames > framesAllowed(nowMs - claims.issuedMs)) {
        return reject("too_fast");
    }
    verdict.outcome = Verdict::Outcome::accepted;
    return verdict;
}

}  // namespace scores
