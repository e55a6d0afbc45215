#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "common/dialog_data.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/template.hpp"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

// The dialog host: its object is the parent of every dialog window. Shows each request at once in
// its own window (no queue), dims the screen while any dialog is open, calls each dialog's
// callback exactly once, and keeps answered windows hidden for reuse. Publishes itself in
// Instance in its start step; callers read the field without a test.
class DialogWindowManager : public engine::Component {
  public:
    using AnswerCallback = std::function<void(DialogValue)>;

    static engine::Handle<DialogWindowManager> Instance;

    // New windows are named this followed by the number of their making: "DialogWindow1", ...
    static constexpr std::string_view kWindowName = "DialogWindow";

    // Set in the scene.
    engine::Handle<engine::Image> panel_img_;   // dims the screen behind the dialogs
    engine::Template default_dialog_template_;  // new windows are made from it

    // Windows now showing, in the order they were opened; hidden windows kept for reuse, in the
    // order they were closed.
    std::vector<engine::Handle<engine::GameObject>> active_windows_;
    std::vector<engine::Handle<engine::GameObject>> disable_windows_;

    // Shows the dialog and calls `callback` once with the answer, or at once with none when no
    // window could be had.
    void ShowDialog(const DialogData& data, AnswerCallback callback);
    bool IsShowDialog() const { return !active_windows_.empty(); }
    // Drops destroyed windows from the active list and dims exactly while one is listed.
    void UpdatePanel();
    // The hide target added to every window: moves the window to the reuse list, or destroys a
    // window that is not listed as active.
    void ClosedDialog(engine::GameObject& dlg);

  protected:
    void start() override;

  private:
    int made_windows_ = 0;
};
