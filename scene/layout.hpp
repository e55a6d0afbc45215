#pragma once

#include "engine/math.hpp"

// The screen layout's numbers, worked out from the canvas size (1080 wide, the height from the
// window's aspect), so the screens fit portrait phones, tall phones, tablets and square windows.
namespace game_scene {

// No text is drawn smaller than this many output pixels: on small windows the smallest texts
// are drawn larger than their design scale would make them.
inline constexpr float kMinimumTextPixels = 13.0f;

// The screens are designed for 1080 by 1920; on a shorter canvas their content is scaled down
// by this factor (1 on 9:16 and taller).
float designScale(engine::Vec2 canvasSize);

// Where the board panel goes on the game screen, a little below the middle of the room left
// for it (nearer the item buttons on tall screens). The board panel sizes the board from its
// vertical anchor span and its width (and narrows a board on wide screens); these values are
// chosen so that the cells come out square and the board fits between the top bar and the
// bottom strip.
struct BoardLayout {
    float cell = 0.0f;          // side of a cell, canvas units
    float anchorBottom = 0.0f;  // vertical anchors of the panel, fractions of the canvas height
    float anchorTop = 0.0f;
    float panelWidth = 0.0f;  // width to give the panel before it is created
    float topBar = 0.0f;      // heights of the top bar and the bottom strip
    float bottomStrip = 0.0f;
    // A landscape canvas has room beside the board: the item buttons go to the right of it
    // (the bottom strip is then 0 and the board taller) and the mode's best score to the left.
    bool landscape = false;
    float sideWidth = 0.0f;  // of each column beside the board, canvas units
    float sideScale = 0.0f;  // design units to canvas units in those columns
};
BoardLayout boardLayout(engine::Vec2 canvasSize);

}  // namespace game_scene
