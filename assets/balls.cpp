#include "assets/balls.hpp"

#include "assets/canvas.hpp"
#include "assets/contrast.hpp"
#include "assets/palette.hpp"
#include "assets/sdf.hpp"

namespace assets {
namespace {

constexpr BallMark kMarks[kBallColorCount] = {BallMark::Heart,    BallMark::Square,
                                              BallMark::Triangle, BallMark::Star,
                                              BallMark::Diamond,  BallMark::Ring};

// Where the ball sits in a picture of a given side: room is left below for its shadow.
struct BallFrame {
    Vec2 centre;
    float radius;

    explicit BallFrame(int size)
        : centre{static_cast<float>(size) * 0.5f, static_cast<float>(size) * 0.48f},
          radius(static_cast<float>(size) * 0.45f) {}
};

// The mark's outline as a distance function, with the box it lies in.
class MarkShape {
  public:
    MarkShape(BallMark mark, const BallFrame& f) : mark_(mark) {
        const float r = f.radius;
        centre_ = f.centre + Vec2{0.f, 0.05f * r};
        switch (mark) {
            case BallMark::Heart:
                polygon_ = sdf::heart(centre_ + Vec2{0.f, 0.02f * r}, 0.50f * r);
                rounding_ = 0.f;
                break;
            case BallMark::Triangle:
                polygon_ = sdf::regularPolygon(centre_ + Vec2{0.f, 0.06f * r}, 0.52f * r, 3);
                rounding_ = 0.07f * r;
                break;
            case BallMark::Star:
                polygon_ = sdf::star(centre_ + Vec2{0.f, 0.03f * r}, 0.58f * r, 0.27f * r, 5);
                rounding_ = 0.04f * r;
                break;
            case BallMark::Diamond:
                polygon_ = {centre_ + Vec2{0.f, -0.54f * r}, centre_ + Vec2{0.42f * r, 0.f},
                            centre_ + Vec2{0.f, 0.54f * r}, centre_ + Vec2{-0.42f * r, 0.f}};
                rounding_ = 0.06f * r;
                break;
            case BallMark::Square:
            case BallMark::Ring:
                break;
        }
        half_ = 0.62f * r;
        radius_ = r;
    }

    float operator()(Vec2 p) const {
        switch (mark_) {
            case BallMark::Square:
                return sdf::roundedBox(p, centre_, {0.38f * radius_, 0.38f * radius_},
                                       0.10f * radius_);
            case BallMark::Ring:
                return sdf::ring(p, centre_, 0.34f * radius_, 0.115f * radius_);
            default:
                return sdf::polygon(p, polygon_) - rounding_;
        }
    }

    Box bounds() const { return Box::around(centre_, half_, half_); }

  private:
    BallMark mark_;
    Vec2 centre_{};
    std::vector<Vec2> polygon_;
    float rounding_ = 0.f;
    float half_ = 0.f;
    float radius_ = 1.f;
};

// The least contrast against the body at which a mark stays white.
constexpr float kWhiteMarkContrast = 3.f;

bool validColor(int colorNumber) {
    return colorNumber >= 0 && colorNumber < kBallColorCount;
}

}  // namespace

BallMark ballMark(int colorNumber) {
    return validColor(colorNumber) ? kMarks[colorNumber] : BallMark::Ring;
}

RgbaImage makeBallPicture(int colorNumber, int size) {
    if (!validColor(colorNumber) || size <= 0) {
        return {};
    }
    const Color base = palette::kBallColors[static_cast<std::size_t>(colorNumber)];
    const BallFrame f(size);
    const Vec2 c = f.centre;
    const float r = f.radius;
    Canvas canvas(size, size);

    // Soft contact shadow below the ball.
    const Vec2 shadowCentre = c + Vec2{0.f, 0.07f * r};
    canvas.fill(
        Box::around(shadowCentre, r, r),
        [&](Vec2 p) { return sdf::circle(p, shadowCentre, 0.97f * r); },
        Paint::solid(rgba(0x05061A, 0.40f)), 0.07f * r);

    // The body: lit from the upper left, darker towards the lower right.
    const Box body = Box::around(c, r, r);
    const auto ball = [&](Vec2 p) { return sdf::circle(p, c, r); };
    canvas.fill(body, ball,
                Paint::radial(c + Vec2{-0.38f * r, -0.48f * r}, 1.9f * r,
                              {{0.f, shade(base, 0.42f)},
                               {0.38f, base},
                               {0.85f, shade(base, -0.30f)},
                               {1.f, shade(base, -0.42f)}}));

    // Light bounced back from below, a thin crescent along the lower edge.
    const Vec2 cut = c + Vec2{0.f, -0.10f * r};
    canvas.fill(
        body, [&](Vec2 p) { return sdf::subtract(ball(p), sdf::circle(p, cut, 1.02f * r)); },
        Paint::solid(shade(base, 0.35f).withAlpha(0.55f)), 0.03f * r);

    // Glossy highlight near the top.
    const Vec2 hc = c + Vec2{-0.04f * r, -0.60f * r};
    const Vec2 hr{0.56f * r, 0.27f * r};
    canvas.fill(
        Box::around(hc, hr.x, hr.y), [&](Vec2 p) { return sdf::ellipse(p, hc, hr); },
        Paint::linear(hc - Vec2{0.f, hr.y}, hc + Vec2{0.f, hr.y},
                      {{0.f, rgba(0xFFFFFF, 0.80f)}, {1.f, rgba(0xFFFFFF, 0.06f)}}),
        0.03f * r);

    // The mark, white or dark, whichever stands out more against the body, set into the ball
    // with a soft edge of the opposite tone.
    const MarkShape mark(kMarks[colorNumber], f);
    // White reads best when it is clear enough; light colours take a dark mark instead.
    const bool lightMark = contrastRatio(rgb(0xFFFFFF), base) >= kWhiteMarkContrast;
    const Color ink = lightMark ? rgb(0xFFFFFF) : darkMark(base);
    const Color edge =
        lightMark ? shade(base, -0.55f).withAlpha(0.55f) : shade(base, 0.55f).withAlpha(0.60f);
    const Vec2 drop{0.f, (lightMark ? 0.05f : -0.04f) * r};
    canvas.fill(
        mark.bounds().moved(drop), [&](Vec2 p) { return mark(p - drop); }, Paint::solid(edge),
        0.05f * r);
    canvas.fill(mark.bounds(), mark, Paint::solid(ink));
    return canvas.toImage();
}

std::vector<RgbaImage> makeBallPictures(int size) {
    std::vector<RgbaImage> out;
    out.reserve(kBallColorCount);
    for (int i = 0; i < kBallColorCount; ++i) {
        out.push_back(makeBallPicture(i, size));
    }
    return out;
}

RgbaImage makeBallMarkMask(int colorNumber, int size) {
    if (!validColor(colorNumber) || size <= 0) {
        return {};
    }
    const BallFrame f(size);
    const MarkShape mark(kMarks[colorNumber], f);
    Canvas canvas(size, size);
    canvas.fill(mark.bounds(), mark, Paint::solid(rgb(0xFFFFFF)));
    return canvas.toImage();
}

}  // namespace assets
