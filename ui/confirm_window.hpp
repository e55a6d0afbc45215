#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "common/dialog_data.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/task.hpp"
#include "ui/dialog_interface.hpp"

namespace engine {
class Button;
class GameObject;
class TextLabel;
}  // namespace engine

// The component of one dialog window: a message and either yes/no or one OK button. Its labels
// are set in the window's template; the buttons are found in its start step as the buttons
// enclosing those labels. Answering calls the answer callback first, then hides the window, which
// tells the hide targets (the dialog host) so the window can be reused.
class ConfirmWindow : public engine::Component, public IDialogInterface {
  public:
    using HideAction = std::function<void(engine::GameObject&)>;

    ConfirmWindow();

    // Set in the template.
    engine::Handle<engine::TextLabel> text_notice_;
    engine::Handle<engine::TextLabel> text_no_;
    engine::Handle<engine::TextLabel> text_yes_;
    engine::Handle<engine::TextLabel> text_ok_;

    // Found in the start step.
    engine::Handle<engine::Button> button_no_;
    engine::Handle<engine::Button> button_yes_;
    engine::Handle<engine::Button> button_ok_;

    // The dialog being shown, if any.
    std::optional<DialogData> data_;
    // Answer callback; a shared do-nothing callback when none is set.
    AnswerCallback Callback_;
    // Hide targets, called in the order they were added with the window's object.
    std::vector<HideAction> OnHideAction;
    // True once the buttons have been found and bound.
    bool initialize = false;

    void Ok() override;
    void OnClickYes() override;
    void OnClickNo() override;
    // Forgets the dialog, switches the window off, then calls the hide targets.
    void Hide() override;
    void SetAction(AnswerCallback callback) override;
    // Hides the window first when it is showing, then destroys its object.
    void DestroyObject() override;

    // Switches the window on and empties the hide targets, the callback and the dialog.
    void Reset();
    // Takes the dialog and starts the opening task.
    void Open(const DialogData& data);
    // Fills the labels and shows the buttons of the dialog's type, then opens the window with a
    // short scale-and-fade (its group opacity stays clear from Reset until then).
    void Show();
    // The opening task: waits a frame, then until the window is initialised, then shows.
    static engine::Task WaitOpen(engine::Handle<ConfirmWindow> window);

    // The do-nothing answer callback shared by every empty slot.
    static const AnswerCallback& NoAnswer();

  protected:
    void awake() override;
    void start() override;

  private:
    // Calls the answer callback with the answer, then hides the window.
    void answer(DialogValue value);

    // The window's scale at rest (the template's), which the opening motion ends on.
    engine::Vec2 restScale_{1.0f, 1.0f};
};
