// The store's write path alone: accepted games handed to the service's score writer (group
// commit: the games waiting at once stored by one statement, one commit; places from the rank
// cache) by N client threads for S seconds, against pgbench's one-row inserts on the same
// cluster with as many clients.
//
//   cb_bench_scores_store CONNINFO THREADS SECONDS PLAYER...
// prints commits per second on the first line (games acknowledged per second, each after its
// commit), then the batches' mean size on standard error. SCORES_WRITER_COMMITTERS sets the
// writer's committers (the service's --committers).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "server/board_cache.hpp"
#include "server/codec.hpp"
#include "server/pg.hpp"
#include "server/rank_cache.hpp"
#include "server/score_writer.hpp"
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
    // As the service has them: the rank cache follows the notices, the writer places with it.
    scores::RankCache ranks;
    scores::BoardCache boards(conninfo, &ranks);
    scores::WriterOptions options;
    if (const char* committers = std::getenv("SCORES_WRITER_COMMITTERS")) {
        options.committers = static_cast<std::size_t>(std::atoi(committers));
    }
    scores::ScoreWriter writer(conninfo, ranks, options);
    std::atomic<bool> stop{false};
    std::atomic<long long> done{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            try {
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
                    if (writer.write(game).kind != scores::WriteOutcome::Kind::stored) {
                        std::abort();  // every id is new, every player there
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
    const auto batches = static_cast<double>(std::max<std::uint64_t>(1, writer.batches()));
    std::fprintf(stderr, "store bench: %llu games in %llu batches, %.2f ms a statement\n",
                 static_cast<unsigned long long>(writer.games()),
                 static_cast<unsigned long long>(writer.batches()),
                 static_cast<double>(writer.statementMicros()) / 1000.0 / batches);
    return failed ? 1 : 0;
}
