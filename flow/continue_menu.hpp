#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/picture.hpp"

namespace engine {
class Image;
}

// The picture of the menu's continue panel: each time the panel is shown it shows the mode
// stored under "previous_level_mode".
class ContinueMenu : public engine::Component {
  public:
    // Set in the scene.
    std::vector<engine::PicturePtr> level_sprites_;  // one picture per GameMode
    engine::Handle<engine::Image> img_;

    // Shows the picture of `level`; a mode without a picture leaves the image as it was.
    void SetContinueLevel(std::int32_t level);

  protected:
    void onEnable() override;
};
