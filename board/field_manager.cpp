/*
 * Computes each cell's centre and the cell size from a rectangle and keeps them in one
 * process-wide object. initPositions must run before a centre is read, since until then every one
 * is zero.
 */
#include "board/field_manager.hpp"

#include <cmath>

#include "common/single_instance.hpp"

namespace {
single_instance::Plain<FieldManager>& fieldInstance() {
    static single_instance::Plain<FieldManager> instance;
    return instance;
}
}  // namespace

FieldManager& FieldManager::Instance() {
    return fieldInstance().get();
}

void FieldManager::resetForTests() {
    fieldInstance().resetForTests();
}

void FieldManager::initPositions(engine::Vec2 screenSize) {
    rectSize = screenSize;
    ballsRatio = {kBoardColumns, kBoardRows};
    const float width = screenSize.x;
    const float height = screenSize.y;
    cellSizeX = width / static_cast<float>(kBoardColumns);
    cellSizeY = height / static_cast<float>(kBoardRows);
    ballCount = kBoardColumns * kBoardRows;
    // With 11 columns and 15 rows, 165 cells give 41.25, rounded to 41.
    perColorBallCount =
        static_cast<std::int32_t>(std::lround(static_cast<float>(ballCount) * 0.25f));
    for (int i = 0; i < kBoardColumns; ++i) {
        for (int j = 0; j < kBoardRows; ++j) {
            // The literals 11 and 15 must equal the column and row constants; a width of 1100
            // gives centres at 50, 150 and so on up to 1050.
            positions[i][j] = {cellSizeX * 0.5f + (width / 11.0f) * static_cast<float>(i),
                               cellSizeY * 0.5f + (height / 15.0f) * static_cast<float>(j)};
        }
    }
}
