// Writes the seed corpus of the record fuzz target: short games of each mode, made with the
// rules as the verifier plays them.
//   cb_fuzz_record_corpus_gen DIR
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "common/modes.hpp"
#include "core/play.hpp"
#include "core/rules.hpp"
#include "records/record.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: cb_fuzz_record_corpus_gen DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    for (std::int32_t mode = 0; mode < 4; ++mode) {
        records::Record r;
        r.mode = mode;
        r.gameId = static_cast<std::uint64_t>(mode) + 1;
        records::Event start;
        start.kind = records::EventKind::start;
        start.seed = 100 + static_cast<std::uint64_t>(mode);
        r.events.push_back(start);
        engine::RandomStream draws(start.seed);
        core::Board board = records::dealBoard(draws, modes::find(mode)->colours);
        std::int64_t frame = 0;
        const core::Move moves[] = {{core::Move::Kind::Bomb, {5, 0}},
                                    {core::Move::Kind::Row, {0, 1}},
                                    {core::Move::Kind::Group, {0, 0}}};
        for (const core::Move& m : moves) {
            frame += 30;
            if (mode == 3) {
                records::Event tick;
                tick.kind = records::EventKind::tick;
                tick.frame = frame;
                r.events.push_back(tick);
            }
            records::Event e;
            e.frame = frame;
            e.kind = m.kind == core::Move::Kind::Bomb  ? records::EventKind::bomb
                     : m.kind == core::Move::Kind::Row ? records::EventKind::row
                                                       : records::EventKind::group;
            e.cell = records::cellByte(m.cell);
            r.events.push_back(e);
            // The incoming columns are left empty here: the verifier's draws make them, so the
            // trailer of these seeds may not match; they seed the reader and the replay alike.
            const core::Outcome out = core::play(board, m, modes::find(mode)->colours, {});
            board = out.board;
            r.finalScore += out.points;
        }
        records::Event end;
        end.kind = records::EventKind::keyL;
        end.frame = frame + 1;
        r.events.push_back(end);
        r.finalDigest = records::boardDigest(board);
        const auto bytes = records::encode(r);
        std::ofstream out(dir / ("game_mode" + std::to_string(mode) + ".cbrec"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
