#include "assets/promos.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "assets/badges.hpp"
#include "assets/balls.hpp"
#include "assets/canvas.hpp"
#include "assets/icons.hpp"
#include "assets/palette.hpp"
#include "assets/surfaces.hpp"

namespace assets {
namespace {

// A grid of `cells` by `cells` ball places filling the card inside its margin; `colour(x, y)`
// gives each place's colour number (-1: empty) and `faded(x, y)` whether it is drawn dim.
template <class Colour, class Faded>
void drawBallGrid(Canvas& canvas, int cells, Colour&& colour, Faded&& faded) {
    const int size = canvas.width();
    const int margin = size / 12;
    const int cell = std::max(1, (size - 2 * margin) / cells);
    std::array<RgbaImage, kBallColorCount> balls;
    for (int c = 0; c < kBallColorCount; ++c) {
        balls[static_cast<std::size_t>(c)] = makeBallPicture(c, cell);
    }
    const int start = (size - cell * cells) / 2;
    for (int y = 0; y < cells; ++y) {
        for (int x = 0; x < cells; ++x) {
            const int c = colour(x, y);
            if (c < 0 || c >= kBallColorCount) {
                continue;
            }
            const Color tint = faded(x, y) ? Color{1.f, 1.f, 1.f, 0.3f} : Color{1.f, 1.f, 1.f, 1.f};
            canvas.draw(balls[static_cast<std::size_t>(c)], start + x * cell, start + y * cell,
                        tint);
        }
    }
}

// A colour number for a place that looks random but is the same every time.
int scattered(int x, int y, int colours) {
    return (x * 7 + y * 13 + x * y * 3) % colours;
}

}  // namespace

RgbaImage makePromoPicture(Promo promo, int size) {
    if (size <= 0 || promo == Promo::Count) {
        return {};
    }
    Canvas canvas(size, size);
    const auto card = [&](Color colour) {
        canvas.draw(makeRoundedRect(size, size, static_cast<float>(size) / 9.f), 0, 0, colour);
    };
    switch (promo) {
        case Promo::TimeMode: {
            card(palette::modeColor(modes::kModes[3]));
            drawBallGrid(
                canvas, 7, [](int x, int y) { return scattered(x, y, 4); },
                [](int x, int y) { return x > 0 && x < 6 && y > 0 && y < 6; });
            const int badge = size / 2;
            canvas.draw(makeModeBadge(modes::kModes[3], badge), (size - badge) / 2,
                        (size - badge) / 2);
            break;
        }
        case Promo::Bomb: {
            card(palette::modeColor(modes::kModes[2]));
            // The bomb clears every ball within three steps of the tapped one.
            drawBallGrid(
                canvas, 7, [](int x, int y) { return scattered(x, y, 5); },
                [](int x, int y) { return std::abs(x - 3) + std::abs(y - 3) > 3; });
            const int bomb = size * 2 / 5;
            canvas.draw(makeIcon(Icon::Bomb, bomb), (size - bomb) / 2, (size - bomb) / 2);
            break;
        }
        case Promo::BigGroup: {
            card(palette::modeColor(modes::kModes[1]));
            // One group of eleven yellow balls among the others.
            const std::vector<std::pair<int, int>> group = {{1, 1}, {2, 1}, {3, 1}, {1, 2},
                                                            {1, 3}, {2, 3}, {3, 3}, {4, 3},
                                                            {4, 4}, {4, 5}, {3, 5}};
            const auto inGroup = [&group](int x, int y) {
                return std::find(group.begin(), group.end(), std::pair{x, y}) != group.end();
            };
            drawBallGrid(
                canvas, 6,
                [&inGroup](int x, int y) {
                    // Never yellow outside the group, so the group stands alone.
                    return inGroup(x, y) ? 3 : (scattered(x, y, 5) + (scattered(x, y, 5) >= 3));
                },
                [&inGroup](int x, int y) { return !inGroup(x, y); });
            break;
        }
        case Promo::Count:
            break;
    }
    return canvas.toImage();
}

}  // namespace assets
