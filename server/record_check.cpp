#include "server/record_check.hpp"

#include <cstdint>
#include <span>

#include "records/verifier.hpp"

namespace scores {

namespace {

class GameVerifier final : public RecordVerifier {
  public:
    bool available() const override { return true; }

    RecordReading verify(std::string_view record) const override {
        // The service issued the first seed: a later board from any other seed than the one
        // that follows from it could have been picked by trying seeds offline.
        const records::Verification v = records::verify(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(record.data()),
                                          record.size()),
            records::LaterSeeds::derived);
        if (v.verdict == records::Verdict::damaged) {
            return {std::nullopt, v.message};
        }
        RecordFacts facts;
        facts.mode = v.mode;
        facts.seed = v.seed;
        facts.laterSeedsFollow = v.laterSeedsFollow;
        facts.frames = v.frames;
        facts.recordedScore = v.recordedScore;
        facts.replayedScore = v.score;
        facts.replays = v.verdict == records::Verdict::ok;
        facts.problem = facts.replays ? std::string() : v.message;
        return {facts, {}};
    }
};

}  // namespace

std::unique_ptr<RecordVerifier> makeRecordVerifier() {
    return std::make_unique<GameVerifier>();
}

}  // namespace scores
