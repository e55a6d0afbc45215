/*
 * Paints one still from back to front on a single canvas: the gradient, the top bar, the board
 * well, the balls and last the two item icons. Later drawings cover earlier ones, so the order of
 * the calls matters. The board's place is worked out from the canvas size and the cell size, while
 * the icons sit at fixed positions.
 */
#include "assets/tools/preview.hpp"

#include <vector>

#include "assets/balls.hpp"
#include "assets/canvas.hpp"
#include "assets/icons.hpp"
#include "assets/palette.hpp"
#include "assets/surfaces.hpp"
#include "assets/synth.hpp"

namespace assets::tools {

RgbaImage gamePreview(int colorCount) {
    constexpr int kWidth = 1080;
    constexpr int kHeight = 1920;
    constexpr int kColumns = 11;
    constexpr int kRows = 15;
    constexpr int kCell = kWidth / kColumns;  // 98
    Canvas canvas(kWidth, kHeight);
    canvas.draw(
        makeBackground(kWidth, kHeight, palette::kBackgroundTop, palette::kBackgroundBottom), 0, 0);

    // Top bar: pause on the left, time and best score on the right.
    canvas.draw(makeDisc(112), 32, 60, palette::kIconButton);
    // The 72 pixel icon is centred on the 112 pixel disc: (112 - 72) / 2 = 20 pixels in from its
    // corner at 32, 60.
    canvas.draw(makeIcon(Icon::Pause, 72), 52, 80, palette::kIcon);
    canvas.draw(makeIcon(Icon::Clock, 72), 720, 80, palette::kIcon);
    canvas.draw(makeIcon(Icon::Trophy, 72), 880, 80, palette::kGold);

    // 1920 - 15 * 98 - 120 = 330, which leaves 120 pixels below the board. The columns take 1078
    // of the 1080 pixels, so boardLeft is 1.
    const int boardTop = kHeight - kRows * kCell - 120;
    const int boardLeft = (kWidth - kColumns * kCell) / 2;
    canvas.draw(makeRoundedRect(kColumns * kCell + 24, kRows * kCell + 24, 36.f), boardLeft - 12,
                boardTop - 12, palette::kBoardWell);

    std::vector<RgbaImage> balls = makeBallPictures(kCell);
    // A fixed seed, so stills from different runs can be compared.
    synth::Random random(20240601u);
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const int color = random.below(colorCount);
            // colorCount must not be larger than the number of ball pictures, as the colour is
            // used directly as an index.
            canvas.draw(balls[static_cast<std::size_t>(color)], boardLeft + col * kCell,
                        boardTop + row * kCell);
        }
    }
    canvas.draw(makeIcon(Icon::Bomb, 128), 300, kHeight - 118);
    // 652 + 128 = 780, so this icon is 300 pixels from the right edge, as the bomb is from the
    // left.
    canvas.draw(makeIcon(Icon::Horizontal, 128), 652, kHeight - 118);
    return canvas.toImage();
}

}  // namespace assets::tools
