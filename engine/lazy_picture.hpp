#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/handle.hpp"
#include "engine/picture.hpp"

namespace engine {

class Image;

// A picture that may still be in the making. Images shown with it (Image::setPicture) draw
// nothing until it is there and show it the moment it is; a picture set again later (sharper
// art after a resize) reaches every image that still shows this one. Main thread only.
class LazyPicture {
  public:
    LazyPicture() = default;
    explicit LazyPicture(PicturePtr ready) : picture_(std::move(ready)) {}

    bool ready() const { return picture_ != nullptr; }
    const PicturePtr& picture() const { return picture_; }
    // Sets the picture and hands it to every live image that shows this one.
    void set(PicturePtr picture);
    // A picture made only once it is needed: `maker` starts making it, and is called each time
    // an image showing this one is switched on before it is there (it ignores calls while it is
    // making).
    void setMaker(std::function<void()> maker) { maker_ = std::move(maker); }
    // An image that shows this picture is about to be drawn.
    void want() const {
        if (!ready() && maker_) {
            maker_();
        }
    }

  private:
    friend class Image;
    void attach(Image& image);

    PicturePtr picture_;
    std::vector<Handle<Image>> images_;
    std::function<void()> maker_;
};

using LazyPicturePtr = std::shared_ptr<LazyPicture>;

}  // namespace engine
