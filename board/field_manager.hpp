#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "board/board_types.hpp"
#include "engine/math.hpp"

// The board geometry: the centre of every cell in the board panel's coordinates (measured from
// the panel's lower-left corner) and the size of a cell. A plain object, made on first use and
// kept for the rest of the process.
class FieldManager {
  public:
    using PositionGrid = std::array<std::array<engine::Vec2, kBoardRows>, kBoardColumns>;

    static FieldManager& Instance();
    // Tests only: forget the object, so the next Instance makes a fresh one.
    static void resetForTests();

    const PositionGrid& Positions() const { return positions; }
    const std::array<std::int32_t, 2>& BallsRatio() const { return ballsRatio; }
    float CellSizeX() const { return cellSizeX; }
    float CellSizeY() const { return cellSizeY; }
    // The cell of the board on a phone's screen (a canvas of 1080 by 1920): what moves or pops
    // over the board is designed at that size and drawn at BoardScale() times it, so it keeps
    // its size relative to the balls at every window shape.
    static constexpr float kReferenceCell = 1020.0f / 11.0f;
    // This board's cell over the phone's (1 before the geometry is set).
    float BoardScale() const { return cellSizeY > 0.0f ? cellSizeY / kReferenceCell : 1.0f; }
    std::int32_t BallCount() const { return ballCount; }
    engine::Vec2 RectSize() const { return rectSize; }
    std::int32_t PerColorBallCount() const { return perColorBallCount; }

    // Computes the geometry for a board rectangle of that size.
    void initPositions(engine::Vec2 screenSize);

  private:
    PositionGrid positions{};
    std::array<std::int32_t, 2> ballsRatio{kBoardColumns, kBoardRows};
    engine::Vec2 rectSize{};
    float cellSizeX = 0.0f;
    float cellSizeY = 0.0f;
    std::int32_t ballCount = kBoardColumns * kBoardRows;
    std::int32_t perColorBallCount = 41;
};
