#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace engine {

// An immutable RGBA picture, 8 bits per channel, rows from the top, 4 bytes per pixel. Shared by
// every image that shows it; a backend turns it into a texture.
class Picture {
  public:
    Picture(int width, int height, std::vector<std::uint8_t> rgba, std::string name = {});

    // A picture of one colour.
    static std::shared_ptr<const Picture> solid(int width, int height, Color color,
                                                std::string name = {});

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    const std::string& name() const { return name_; }

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::string name_;
};

using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace engine
