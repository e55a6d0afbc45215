// The verifier alone, as a score server would run it: verify_record RECORD... prints one line per
// record and exits with the worst status (0 all match, 4 a mismatch, 2 a damaged record). Built
// for the desktop and, by tests/records/cross_build.sh, for node with emscripten, so that records
// made by one build are checked by another.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "records/verifier.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: verify_record RECORD...\n");
        return 2;
    }
    int worst = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<std::uint8_t> bytes(records::kMaxRecordBytes + 1);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(in ? bytes.size() : static_cast<std::size_t>(in.gcount()));
        const records::Verification v = records::verify(bytes);
        std::printf("%s: %s score %d recorded %d frames %lld: %s\n", argv[i],
                    v.verdict == records::Verdict::ok         ? "ok"
                    : v.verdict == records::Verdict::mismatch ? "mismatch"
                                                              : "damaged",
                    v.score, v.recordedScore, static_cast<long long>(v.frames), v.message.c_str());
        const int status = records::exitStatus(v.verdict);
        if (status == 4 || (status == 2 && worst == 0)) {
            worst = status;
        }
    }
    return worst;
}
