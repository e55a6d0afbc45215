#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/task.hpp"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

// The pages of the how-to-play panel: one page shows at a time, a row of dots tells which, and
// the previous and next buttons are there only where there is a page to go to. Every opening
// starts at the first page. Lives on the panel's root.
class HowToPlay : public engine::Component {
  public:
    // Set in the scene.
    std::vector<engine::Handle<engine::GameObject>> pages_;
    std::vector<engine::Handle<engine::Image>> dots_;
    engine::Handle<engine::GameObject> previous_;
    engine::Handle<engine::GameObject> next_;
    engine::Color dotOn_ = engine::Color::white();
    engine::Color dotOff_{1.0f, 1.0f, 1.0f, 0.4f};

    // Shows page `page` (clamped to the pages there are).
    void ShowPage(int page);
    void NextPage() { ShowPage(page_ + 1); }
    void PreviousPage() { ShowPage(page_ - 1); }
    int Page() const { return page_; }

  protected:
    void onEnable() override { ShowPage(0); }

  private:
    int page_ = 0;
};

// Opens the how-to-play panel by itself on the very first start: once the start-up fade has
// ended on the menu, when the store says it never opened by itself before; then it stores that
// it did. Lives on the managers' object.
class FirstStartGuide : public engine::Component {
  public:
    // Stored (1) once the panel has opened by itself.
    static constexpr const char* kShownKey = "HowToPlayShown";
    // How long it waits for the menu before it gives up (the menu comes after ten frames).
    static constexpr int kMaxWaitFrames = 120;

    static engine::Task WaitForMenu(engine::Handle<FirstStartGuide> guide);

  protected:
    void start() override;
};
