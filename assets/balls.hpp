#pragma once

#include <vector>

#include "assets/image.hpp"

namespace assets {

inline constexpr int kBallColorCount = 6;
// Side of the ball pictures made by default: a little larger than a cell on a 1080-wide canvas,
// so the pictures are only ever scaled down.
inline constexpr int kBallPictureSize = 128;

// The mark each colour carries, so players who cannot tell the colours apart still can play.
enum class BallMark { Heart, Square, Triangle, Star, Diamond, Ring };

// The mark of a colour number 0..5.
BallMark ballMark(int colorNumber);

// A square picture of the glossy ball of a colour number 0..5, with its mark. A colour number
// out of range gives an empty picture (0 by 0).
RgbaImage makeBallPicture(int colorNumber, int size = kBallPictureSize);

// The six ball pictures, by colour number.
std::vector<RgbaImage> makeBallPictures(int size = kBallPictureSize);

// Only the mark of a colour, placed as on the ball picture: white, with the mark's coverage in
// the alpha channel. An overlay for hints, and the reference of where the mark lies.
RgbaImage makeBallMarkMask(int colorNumber, int size = kBallPictureSize);

}  // namespace assets
