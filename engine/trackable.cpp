#include "engine/trackable.hpp"

namespace engine {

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

const std::shared_ptr<detail::LiveAnchor>& Trackable::anchor() const {
    if (!anchor_) {
        anchor_ = std::make_shared<detail::LiveAnchor>();
        anchor_->live = live_;
        anchor_->target = this;
    }
    return anchor_;
}

}  // namespace engine
