#pragma once

#include "common/dialog_data.hpp"
#include "engine/component.hpp"

// Tells the player when the game's data could not be written (a full disk, a file that cannot
// be written): the first failed save of the run shows a notice dialog; later saves keep trying
// (the store holds the changes) without another notice. A failure while no dialog can be shown
// is told at the next one.
class SaveFailureNotice : public engine::Component {
  public:
    // The dialog shown.
    static DialogData Notice();
    // Whether the notice has been shown in this run.
    bool shown() const { return shown_; }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void SaveFailed();

    bool shown_ = false;
};
