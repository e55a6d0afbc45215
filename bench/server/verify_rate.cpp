// The verifier alone: how many records a second `records::verify` replays on N threads, the
// anchor the service's verified submissions are measured against.
//
//   cb_bench_scores_verify RECORD.b64 THREADS SECONDS
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "records/verifier.hpp"
#include "server/codec.hpp"

// Decodes one record and checks it once, then lets the threads replay that same const copy until a
// shared flag stops them, and prints their summed count over the elapsed time. Bad usage or
// undecodable text exits with 2, a record that fails the check with 1.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RECORD.b64 THREADS SECONDS\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1]);
    std::stringstream text;
    text << file.rdbuf();
    std::string b64 = text.str();
    // Only newlines and spaces at the end are dropped; any other character reaches the decoder.
    while (!b64.empty() && (b64.back() == '\n' || b64.back() == ' ')) {
        b64.pop_back();
    }
    const auto bytes = scores::decodeBase64(b64);
    if (!bytes) {
        std::fprintf(stderr, "not base64\n");
        return 2;
    }
    const std::vector<std::uint8_t> record(bytes->begin(), bytes->end());
    if (records::verify(record).verdict != records::Verdict::ok) {
        std::fprintf(stderr, "the record does not verify\n");
        return 1;
    }
    const int threads = std::atoi(argv[2]);
    const auto seconds = std::chrono::duration<double>(std::atof(argv[3]));
    std::atomic<bool> stop{false};
    std::atomic<long long> done{0};
    std::vector<std::thread> workers;
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            long long mine = 0;
            // Read between replays, so one under way at the stop still finishes and counts.
            while (!stop.load(std::memory_order_relaxed)) {
                if (records::verify(record).verdict != records::Verdict::ok) {
                    std::abort();
                }
                ++mine;
            }
            // Added once per thread, keeping the shared counter out of the timed loop.
            done += mine;
        });
    }
    std::this_thread::sleep_for(seconds);
    stop = true;
    for (auto& w : workers) {
        w.join();
    }
    // Taken after the joins to cover those last replays: 402 in 2.01 s prints 200.0.
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f\n", static_cast<double>(done.load()) / elapsed);
    return 0;
}
