#include "assets/app_icon.hpp"

#include "assets/balls.hpp"
#include "assets/canvas.hpp"
#include "assets/palette.hpp"
#include "assets/sdf.hpp"

namespace assets {

namespace {

// Two by two balls of `ball` pixels, the first four colours, `gap` pixels apart, centred.
void drawFourBalls(Canvas& canvas, int size, int ball, int gap) {
    const int left = (size - 2 * ball - gap) / 2;
    constexpr int kColors[2][2] = {{0, 1}, {2, 3}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const RgbaImage picture = makeBallPicture(kColors[row][column], ball);
            canvas.draw(picture, left + column * (ball + gap), left + row * (ball + gap));
        }
    }
}

}  // namespace

RgbaImage makeFullBleedAppIcon(int size) {
    if (size <= 0) {
        return {};
    }
    Canvas canvas(size, size);
    const float s = static_cast<float>(size);
    const Vec2 centre{s / 2.f, s / 2.f};
    canvas.fill(
        {0.f, 0.f, s, s}, [&](Vec2 p) { return sdf::roundedBox(p, centre, centre, 0.f); },
        Paint::linear({0.f, 0.f}, {0.f, s},
                      {{0.f, palette::kBackgroundTop}, {1.f, palette::kBackgroundBottom}}));
    // The balls and their gap in the proportions of the launcher icon, within 60 % of the side.
    drawFourBalls(canvas, size, static_cast<int>(s * 0.29f), static_cast<int>(s * 0.014f));
    return canvas.toImage();
}

RgbaImage makeAppIcon(int size) {
    if (size <= 0) {
        return {};
    }
    Canvas canvas(size, size);
    const float s = static_cast<float>(size);
    // A little margin, as launcher icons have, so the square does not touch its neighbours.
    const float margin = s * 0.04f;
    const Vec2 centre{s / 2.f, s / 2.f};
    const Vec2 half{s / 2.f - margin, s / 2.f - margin};
    canvas.fill(
        {margin, margin, s - margin, s - margin},
        [&](Vec2 p) { return sdf::roundedBox(p, centre, half, s * 0.2f); },
        Paint::linear({0.f, margin}, {0.f, s - margin},
                      {{0.f, palette::kBackgroundTop}, {1.f, palette::kBackgroundBottom}}));
    // Two by two balls, the first four colours, nearly touching.
    drawFourBalls(canvas, size, static_cast<int>(s * 0.42f), static_cast<int>(s * 0.02f));
    return canvas.toImage();
}

}  // namespace assets
