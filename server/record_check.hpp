#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/game_token.hpp"
#include "server/requests.hpp"

namespace scores {

// What replaying a record showed.
struct RecordFacts {
    int mode = 0;            // a number of the mode table
    std::uint64_t seed = 0;  // the first board's
    // Every later board (a continue, a resume) was drawn from the seed that follows from the
    // first; the replay stops at the first that was not.
    bool laterSeedsFollow = true;
    std::int64_t frames = 0;         // frames the record plays, at 30 per second
    std::int64_t recordedScore = 0;  // the final score the record states
    std::int64_t replayedScore = 0;  // the final score the replay reached
    // The replay took every input and ended on the record's final score and board.
    bool replays = false;
    std::string problem;  // what did not replay, in the verifier's words
};

struct RecordReading {
    std::optional<RecordFacts> facts;  // nullopt: the record could not be read
    std::string damage;                // why, when it could not
};

// The game's own record verifier, as the service calls it.
class RecordVerifier {
  public:
    virtual ~RecordVerifier() = default;
    // False when this build has no verifier: submissions are then refused, never taken unseen.
    virtual bool available() const = 0;
    virtual RecordReading verify(std::string_view record) const = 0;
};

std::unique_ptr<RecordVerifier> makeRecordVerifier();

// How long after its issue a game may be submitted (a saved game may be continued days later).
inline constexpr std::int64_t kGameLifetimeMs = 7LL * 24 * 3600 * 1000;

struct Verdict {
    enum class Outcome { accepted, rejected, unavailable };
    Outcome outcome = Outcome::rejected;
    std::string reason;                         // set when rejected
    std::string detail;                         // what the verifier said of a damaged record
    std::optional<std::int64_t> replayedScore;  // set on a score mismatch
    std::string digest;                         // SHA-256 of the record: the same record twice
};

// Everything a submission must pass before it is stored, in order of cost: the game's age,
// the record's encoding, the replay, then what the replay shows against what was issued and
// claimed, and the frames played against the time since the issue.
Verdict judgeRecord(const SubmissionRequest& request, const GameClaims& claims, std::int64_t nowMs,
                    const RecordVerifier& verifier);

// The most frames a game issued `elapsedMs` ago can have played: 30 per second with 5 seconds
// and 2% to spare for the clocks of the game and of the service's hosts.
std::int64_t framesAllowed(std::int64_t elapsedMs);

}  // namespace scores
