// The store's write path alone: accepted games committed through the service's own statement
// (store::recordAccepted: the game, the player's three bests, the change notice; one commit)
// from N connections for S seconds, against pgbench's one-row inserts on the same cluster.
//
//   cb_bench_scores_store CONNINFO THREADS SECONDS PLAYER...
// prints commits per second.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "server/codec.hpp"
#include "server/pg.hpp"
#include "server/store.hpp"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s CONNINFO THREADS SECONDS PLAYER...\n", argv[0]);
        return 2;
    }
    const std::string conninfo = argv[1];
    const int threads = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);
    std::vector<std::string> players(argv + 4, argv + argc);
    std::atomic<bool> stop{false};
    std::atomic<long long> done{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            try {
                scores::pg::Connection connection(conninfo);
                long long mine = 0;
                scores::NewSubmission game;
                game.mode = 0;
                game.digest = scores::sha256("bench");
                while (!stop.load(std::memory_order_relaxed)) {
                    game.gameId = "bench-" + scores::encodeBase64Url(scores::randomBytes(12));
                    game.playerId =
                        players[static_cast<std::size_t>(t + mine * threads) % players.size()];
                    game.score = 1000 + (mine * 7919) % 100000;
                    game.submittedMs = scores::nowMs();
                    game.issuedMs = game.submittedMs - 200'000;
                    if (!scores::store::recordAccepted(connection, game)) {
                        std::abort();  // every id is new
                    }
                    ++mine;
                }
                done += mine;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "store bench: %s\n", e.what());
                failed = true;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& w : workers) {
        w.join();
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f\n", static_cast<double>(done.load()) / elapsed);
    return failed ? 1 : 0;
}
