#pragma once

#include <array>
#include <cstdint>
#include <optional>

// One cell of a saved board: the colour number of its ball.
struct BallInfo {
    std::int32_t color_ = 0;

    friend bool operator==(const BallInfo&, const BallInfo&) = default;
};

inline constexpr int kSavedBoardColumns = 11;
inline constexpr int kSavedBoardRows = 15;

// A saved board indexed [column][row], column 0 at the left, row 0 at the bottom; an empty cell
// holds no BallInfo.
using BallInfoGrid =
    std::array<std::array<std::optional<BallInfo>, kSavedBoardRows>, kSavedBoardColumns>;

// The saved game: mode, score and the colour of every cell.
struct SaveInfo {
    std::int32_t current_level_ = 0;  // GameMode: 0 Easy, 1 Normal, 2 Hard
    std::int32_t scores_ = 0;
    BallInfoGrid current_balls_{};

    friend bool operator==(const SaveInfo&, const SaveInfo&) = default;
};
