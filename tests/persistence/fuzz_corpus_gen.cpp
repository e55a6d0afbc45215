// Writes the fuzz target's seed corpus (tiny streams from the game's writer) into a directory:
//     cb_fuzz_corpus_gen tests/persistence/fuzz_corpus
#include <cstdio>
#include <fstream>
#include <string>

#include "persistence/save_stream.hpp"

// Expects exactly one argument, a directory that already exists, since opening an output file does
// not create folders. Any other argument count prints the usage and returns 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    auto put = [&](const char* name, const SaveInfo& info) {
        auto bytes = persistence::writeSaveStream(info);
        std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };
    SaveInfo empty;
    put("empty-easy.bin", empty);

    SaveInfo small;
    small.current_level_ = 1;
    small.scores_ = 250;
    // Row 1 of column 0 is left unset between two balls, so the seed holds a gap inside a column.
    small.current_balls_[0][0] = BallInfo{1};
    small.current_balls_[0][2] = BallInfo{3};
    small.current_balls_[1][0] = BallInfo{2};
    put("small-normal.bin", small);

    SaveInfo hard;
    hard.current_level_ = 2;
    hard.scores_ = 98765;
    for (std::size_t x = 0; x < kSavedBoardColumns; ++x) {
        // The height x * 5 % (rows + 1) ranges from empty to full; without the + 1 a full column
        // could not occur. Column 0 stays empty.
        for (std::size_t y = 0; y < (x * 5) % (kSavedBoardRows + 1); ++y) {
            hard.current_balls_[x][y] = BallInfo{static_cast<std::int32_t>((x + 2 * y) % 6)};
        }
    }
    put("partial-hard.bin", hard);

    SaveInfo full;
    full.scores_ = 12;
    for (std::size_t x = 0; x < kSavedBoardColumns; ++x) {
        for (std::size_t y = 0; y < kSavedBoardRows; ++y) {
            // Numbers the cells column by column and takes the remainder by 4, so values cycle 0,
            // 1, 2, 3 and no cell is left unset.
            full.current_balls_[x][y] =
                BallInfo{static_cast<std::int32_t>((x * kSavedBoardRows + y) % 4)};
        }
    }
    put("full-easy.bin", full);
    return 0;
}
