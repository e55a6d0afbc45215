#include "engine/lazy_picture.hpp"

#include <algorithm>

#include "engine/image.hpp"

namespace engine {

void LazyPicture::set(PicturePtr picture) {
    picture_ = std::move(picture);
    std::erase_if(images_, [this](const Handle<Image>& handle) {
        Image* image = handle.get();
        if (image == nullptr || image->lazy_.get() != this) {
            return true;
        }
        image->showLazy(picture_);
        return false;
    });
}

void LazyPicture::attach(Image& image) {
    // Images that went away or show something else are dropped as the list grows, so a
    // picture shown by pooled objects over and over does not keep a handle per use.
    if (images_.size() >= 8 && images_.size() == images_.capacity()) {
        std::erase_if(images_, [this](const Handle<Image>& handle) {
            const Image* shown = handle.get();
            return shown == nullptr || shown->lazy_.get() != this;
        });
    }
    images_.emplace_back(&image);
}

}  // namespace engine
