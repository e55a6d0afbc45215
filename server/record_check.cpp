#include "server/record_check.hpp"

namespace scores {

namespace {

// This build carries no record verifier: every submission is answered 503, none is stored.
class NoVerifier final : public RecordVerifier {
  public:
    bool available() const override { return false; }
    RecordReading verify(std::string_view) const override {
        return {std::nullopt, "no verifier in this build"};
    }
};

}  // namespace

std::unique_ptr<RecordVerifier> makeRecordVerifier() {
    return std::make_unique<NoVerifier>();
}

}  // namespace scores
