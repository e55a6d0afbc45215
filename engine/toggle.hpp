#pragma once

#include "engine/handle.hpp"
#include "engine/image.hpp"
#include "engine/selectable.hpp"

namespace engine {

// An on/off switch. A tap flips it; every change of isOn calls the value-changed listeners with
// the new value. The optional check graphic is enabled exactly while the toggle is on.
class Toggle : public Selectable {
  public:
    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    Listeners<bool>& onValueChanged() { return onValueChanged_; }

    Image* graphic() const { return graphic_.get(); }
    void setGraphic(Image* image);

    void tap() override { setIsOn(!isOn_); }

  protected:
    void onEnable() override { showGraphic(); }

  private:
    void showGraphic();

    bool isOn_ = true;
    Handle<Image> graphic_;
    Listeners<bool> onValueChanged_;
};

}  // namespace engine
