// The verifier alone, as a server would run it: verify_record [--ranked] RECORD... prints one
// line per record and exits with the worst status (0 all match, 4 a mismatch, 2 a damaged
// record). --ranked takes later boards only from the seeds that follow from the first, as the
// score service does. Built for the desktop and, by tests/records/cross_build.sh, for node with
// emscripten, so that records made by one build are checked by another.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

#include "records/verifier.hpp"

int main(int argc, char** argv) {
    const bool ranked = argc > 1 && std::string_view(argv[1]) == "--ranked";
    const int first = ranked ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "usage: verify_record [--ranked] RECORD...\n");
        return 2;
    }
    int worst = 0;
    for (int i = first; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<std::uint8_t> bytes(records::kMaxRecordBytes + 1);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(in ? bytes.size() : static_cast<std::size_t>(in.gcount()));
        const records::Verification v = records::verify(
            bytes, ranked ? records::LaterSeeds::derived : records::LaterSeeds::any);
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
