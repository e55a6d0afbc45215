/*
 * Keeps the pixels of a picture and gives them back at full size, row by row or whole. The
 * constructors lead to one that checks the sizes against the pixel count, so the readers index
 * without checks of their own. A stretched picture is spread out again by repeating its stored
 * middle column and row.
 */
#include "engine/picture.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

Picture::Picture(int width, int height, std::vector<std::uint8_t> rgba, std::string name)
    : Picture(width, height, width, height, std::move(rgba), std::move(name)) {}

Picture::Picture(int width, int height, int storedWidth, int storedHeight,
                 std::vector<std::uint8_t> rgba, std::string name)
    : Picture(Sharing{}, std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba)), width,
              height, storedWidth, storedHeight, std::move(name)) {}

Picture::Picture(Sharing, std::shared_ptr<const std::vector<std::uint8_t>> rgba, int width,
                 int height, int storedWidth, int storedHeight, std::string name)
    : width_(width),
      height_(height),
      storedWidth_(storedWidth),
      storedHeight_(storedHeight),
      pixels_(std::move(rgba)),
      name_(std::move(name)) {
    // The null test comes first because the size is read later in the same condition. Negative
    // sizes are refused before the casts to an unsigned type. A stored axis may be 0 only where
    // the full one is, as there would be no middle to repeat.
    if (!pixels_ || storedWidth < 0 || storedHeight < 0 || storedWidth > width ||
        storedHeight > height || (storedWidth == 0 && width > 0) ||
        (storedHeight == 0 && height > 0) ||
        pixels_->size() !=
            static_cast<std::size_t>(storedWidth) * static_cast<std::size_t>(storedHeight) * 4) {
        throw std::invalid_argument("picture size does not match its pixels");
    }
}

namespace {

// The stored column (row) of a full one: the middle one stands for `full - stored` more.
int storedIndex(int i, int stored, int full) {
    // With 5 stored of 9, middle is 2 and extra 4: 0 to 2 map to themselves, 3 to 6 all to 2, and
    // 7 and 8 to 3 and 4.
    const int middle = stored / 2;
    const int extra = full - stored;
    return i <= middle ? i : (i <= middle + extra ? middle : i - extra);
}

}  // namespace

void Picture::fullRow(int y, std::uint8_t* out) const {
    const auto storedRow = static_cast<std::size_t>(storedIndex(y, storedHeight_, height_));
    const std::uint8_t* stored = pixels_->data() + storedRow * storedWidth_ * 4;
    // The columns up to the middle one, the middle one again as often as needed, the rest.
    const auto middle = static_cast<std::size_t>(storedWidth_ / 2);
    const auto extra = static_cast<std::size_t>(width_ - storedWidth_);
    out = std::copy_n(stored, (middle + 1) * 4, out);
    for (std::size_t i = 0; i < extra; ++i) {
        out = std::copy_n(stored + middle * 4, 4, out);
    }
    // The middle column went out with the first copy, so the rest starts one past it: 5 stored
    // columns give 3, the repeats, then 2.
    std::copy_n(stored + (middle + 1) * 4, (storedWidth_ - middle - 1) * 4, out);
}

std::vector<std::uint8_t> Picture::expanded() const {
    if (!stretched()) {
        return *pixels_;
    }
    const auto rowBytes = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> out(rowBytes * static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        fullRow(y, out.data() + static_cast<std::size_t>(y) * rowBytes);
    }
    return out;
}

std::shared_ptr<const Picture> Picture::solid(int width, int height, Color color,
                                              std::string name) {
    // Rounds to the nearest step rather than cutting off: 0.5 becomes 127.5 and is stored as 128.
    auto channel = [](float v) {
        return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
    };
    const std::uint8_t px[4] = {channel(color.r), channel(color.g), channel(color.b),
                                channel(color.a)};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = px[i % 4];
    }
    return std::make_shared<const Picture>(width, height, std::move(pixels), std::move(name));
}

}  // namespace engine
