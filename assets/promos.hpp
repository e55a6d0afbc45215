#pragma once

#include "assets/image.hpp"

namespace assets {

// The pictures of the house advertisements, which promote the game itself.
enum class Promo {
    TimeMode,  // the time mode's stopwatch among balls
    Bomb,      // the bomb amid the diamond of balls it clears
    BigGroup,  // a grid of balls with one large group standing out
    Count
};
inline constexpr int kPromoCount = static_cast<int>(Promo::Count);
inline constexpr int kPromoSize = 360;

// A square picture of the promo, a rounded card in a colour of the game with its content.
// `Promo::Count` gives an empty picture.
RgbaImage makePromoPicture(Promo promo, int size = kPromoSize);

}  // namespace assets
