// libFuzzer target: the record reader and the verifier must never crash, hang or read outside
// their input; what the reader accepts must survive a rewrite, and the score service's rule for
// later seeds refuses only what the game's own rule takes with seeds that do not follow. Each input
// is tried as it is and with its check sum made right, so that the fuzzer reaches the replay behind
// the check.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "records/record.hpp"
#include "records/verifier.hpp"

namespace {

void tryRecord(std::span<const std::uint8_t> bytes) {
    const records::Decoded decoded = records::decode(bytes);
    if (decoded.record) {
        const records::Decoded again = records::decode(records::encode(*decoded.record));
        if (!again.record || !(*again.record == *decoded.record)) {
            std::abort();
        }
    }
    const records::Verification v = records::verify(bytes);
    if ((v.verdict == records::Verdict::damaged) != !decoded.record) {
        std::abort();
    }
    // The score service's rule differs from the game's only in the seeds of later boards.
    const records::Verification ranked = records::verify(bytes, records::LaterSeeds::derived);
    const bool rankedOk = ranked.verdict == records::Verdict::ok;
    const bool ok = v.verdict == records::Verdict::ok;
    if ((rankedOk && (!ok || ranked.score != v.score)) || (ok && v.laterSeedsFollow && !rankedOk) ||
        ((ranked.verdict == records::Verdict::damaged) != !decoded.record)) {
        std::abort();
    }
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xffffffffu;
    for (const std::uint8_t b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        }
    }
    return c ^ 0xffffffffu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    tryRecord(bytes);
    if (size >= 4) {
        std::vector<std::uint8_t> sealed(data, data + size);
        const std::uint32_t c = crc32(std::span(sealed).first(size - 4));
        for (std::size_t i = 0; i < 4; ++i) {
            sealed[size - 4 + i] = static_cast<std::uint8_t>(c >> (8 * i));
        }
        tryRecord(sealed);
    }
    return 0;
}
