#pragma once

#include <utility>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/picture.hpp"

namespace engine {

// Fills its object's layout rectangle with a picture (stretched) or, without one, with plain
// colour. The colour tints the picture. A disabled image is not drawn.
class Image : public Component {
  public:
    Image() : Component(Kind::Image) {}

    const PicturePtr& picture() const { return picture_; }
    void setPicture(PicturePtr picture);
    Color color() const { return color_; }
    void setColor(Color color);

    // When set, a tap on this image's rectangle stops here instead of reaching buttons drawn
    // below it (e.g. a dimming panel behind a dialog). Off by default.
    bool blocksTaps() const { return blocksTaps_; }
    void setBlocksTaps(bool blocks) { blocksTaps_ = blocks; }

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    PicturePtr picture_;
    Color color_ = Color::white();
    bool blocksTaps_ = false;
};

}  // namespace engine
