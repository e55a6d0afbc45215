#pragma once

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

  private:
    friend class Image;
    void attach(Image& image);

    PicturePtr picture_;
    std::vector<Handle<Image>> images_;
};

using LazyPicturePtr = std::shared_ptr<LazyPicture>;

}  // namespace engine
