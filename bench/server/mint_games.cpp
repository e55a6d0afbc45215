// Game ids for the submission benchmark: as the service issues them, signed with its key, for
// one seed and mode and issued a given time ago (a 3-minute game must have had 3 minutes). The
// benchmark holds the service's key because it started the service; nothing else mints ids.
//
//   cb_bench_scores_mint KEY_FILE SEED MODE ISSUED_SECONDS_AGO COUNT PLAYER...
// prints "game_id PLAYER" lines, the players taken in turn.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "server/codec.hpp"
#include "server/game_token.hpp"

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s KEY_FILE SEED MODE AGO COUNT PLAYER...\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream key;
    key << file.rdbuf();
    const scores::GameTokens tokens(key.str());
    scores::GameClaims claims;
    claims.seed = std::strtoull(argv[2], nullptr, 10);
    claims.mode = std::atoi(argv[3]);
    claims.issuedMs = scores::nowMs() - std::atoll(argv[4]) * 1000;
    const long count = std::atol(argv[5]);
    const int players = argc - 6;
    for (long i = 0; i < count; ++i) {
        claims.nonce = scores::randomBytes(16);
        claims.player = argv[6 + i % players];
        std::printf("%s %s\n", tokens.sign(claims).c_str(), claims.player.c_str());
    }
    return 0;
}
