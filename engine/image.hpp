#pragma once

#include <utility>

#include "engine/component.hpp"
#include "engine/lazy_picture.hpp"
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
    // Shows a picture that may still be in the making: until it is there the image draws
    // nothing (rather than plain colour), then it shows it.
    void setPicture(const LazyPicturePtr& picture);
    const LazyPicturePtr& lazyPicture() const { return lazy_; }
    // Shown with a lazy picture that is not there yet: drawn as nothing.
    bool awaitingPicture() const { return lazy_ != nullptr && picture_ == nullptr; }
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
    friend class LazyPicture;
    void showLazy(PicturePtr picture);

    PicturePtr picture_;
    LazyPicturePtr lazy_;
    Color color_ = Color::white();
    bool blocksTaps_ = false;
};

}  // namespace engine
