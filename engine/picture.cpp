#include "engine/picture.hpp"

#include <cmath>
#include <stdexcept>

namespace engine {

Picture::Picture(int width, int height, std::vector<std::uint8_t> rgba, std::string name)
    : width_(width), height_(height), pixels_(std::move(rgba)), name_(std::move(name)) {
    if (width < 0 || height < 0 ||
        pixels_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        throw std::invalid_argument("picture size does not match its pixels");
    }
}

std::shared_ptr<const Picture> Picture::solid(int width, int height, Color color,
                                              std::string name) {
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
