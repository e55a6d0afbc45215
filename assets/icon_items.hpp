#pragma once

#include "assets/image.hpp"

namespace assets {

// The coloured pictures of the two boost items, square, at any size.
RgbaImage makeBombPicture(int size);
RgbaImage makeHorizontalPicture(int size);

}  // namespace assets
