#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace engine {

// An immutable RGBA picture, 8 bits per channel, rows from the top, 4 bytes per pixel. Shared by
// every image that shows it; a backend turns it into a texture.
//
// A picture whose middle rows are all alike, and its middle columns too (a rounded rectangle, its
// shadow), may be kept stretched: only a small picture is stored, and its middle column
// (storedWidth / 2) and middle row stand for as many as the full size needs. It is drawn as the
// full picture would be; only the memory it keeps is smaller.
class Picture {
  public:
    Picture(int width, int height, std::vector<std::uint8_t> rgba, std::string name = {});
    // A width x height picture stored as `rgba`, storedWidth x storedHeight pixels (at most the
    // full size; equal on an axis that is not stretched).
    Picture(int width, int height, int storedWidth, int storedHeight,
            std::vector<std::uint8_t> rgba, std::string name = {});
    // The same with stored pixels other pictures may share (stretched pictures with the same
    // corners store the same pixels whatever their full size); they must not be null. Sharing{}
    // tells this constructor apart.
    struct Sharing {
        explicit Sharing() = default;
    };
    Picture(Sharing, std::shared_ptr<const std::vector<std::uint8_t>> rgba, int width, int height,
            int storedWidth, int storedHeight, std::string name = {});

    // A picture of one colour.
    static std::shared_ptr<const Picture> solid(int width, int height, Color color,
                                                std::string name = {});

    int width() const { return width_; }
    int height() const { return height_; }
    // The stored pixels: storedWidth() x storedHeight().
    const std::vector<std::uint8_t>& pixels() const { return *pixels_; }
    int storedWidth() const { return storedWidth_; }
    int storedHeight() const { return storedHeight_; }
    bool stretched() const { return storedWidth_ != width_ || storedHeight_ != height_; }
    // The pixels at the full size, width() x height(), stretched out where stored smaller.
    std::vector<std::uint8_t> expanded() const;
    // Row y of those (0 <= y < height()): width() * 4 bytes into `out`.
    void fullRow(int y, std::uint8_t* out) const;
    const std::string& name() const { return name_; }

  private:
    int width_;
    int height_;
    int storedWidth_;
    int storedHeight_;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels_;
    std::string name_;
};

using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace engine
