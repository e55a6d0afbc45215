/*
 * Keeps an object's live flag in step with the anchor its handles share; the anchor is made on
 * first request and outlasts the object while handles hold it.
 */
#include "engine/trackable.hpp"

namespace engine {

void detail::AnchorRef::free(LiveAnchor* anchor) {
    delete anchor;
}

Trackable::~Trackable() {
    if (anchor_) {
        anchor_->live = false;
        anchor_->target = nullptr;
    }
}

void Trackable::setLive(bool live) {
    live_ = live;
    if (anchor_) {
        anchor_->live = live;
    }
}

const detail::AnchorRef& Trackable::anchor() const {
    if (!anchor_) {
        anchor_ = detail::AnchorRef::make();
        anchor_->live = live_;
        anchor_->target = this;
    }
    return anchor_;
}

}  // namespace engine
