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
        const records::Verification v = records::verify(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(record.data()), record.size()));
        if (v.verdict == records::Verdict::damaged) {
            return {std::nullopt, v.message};
        }
        RecordFacts facts;
        facts.mode = v.mode;
        facts.seed = v.seed;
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
