/*
 * Runs one dialog window from request to answer. Reset switches the window on but clear, Open
 * stores the dialog and starts WaitOpen, and that task calls Show once start has bound the
 * buttons. A press goes through answer to the callback and then to Hide, which hands the object to
 * the hide targets.
 */
#include "ui/confirm_window.hpp"

#include "common/pop_motion.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/layout_rect.hpp"
#include "engine/text_label.hpp"

namespace {

// The nearest button enclosing a label, bound to one of the window's handlers.
engine::Handle<engine::Button> bindEnclosingButton(const engine::Handle<engine::TextLabel>& label,
                                                   engine::Handle<ConfirmWindow> window,
                                                   void (ConfirmWindow::*handler)()) {
    // A missing label, or one with no button around it, gives an empty handle, which
    // setButtonShown skips.
    engine::TextLabel* text = label.get();
    if (text == nullptr) {
        return {};
    }
    auto* button = text->gameObject()->getComponentInParent<engine::Button>();
    if (button == nullptr) {
        return {};
    }
    // The click keeps a handle and looks the window up at each press, so a press after the window
    // is gone does nothing.
    button->onClick().add([window, handler] {
        if (ConfirmWindow* w = window.get()) {
            (w->*handler)();
        }
    });
    return button;
}

void setButtonShown(const engine::Handle<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.get()) {
        b->gameObject()->setActive(shown);
    }
}

void setText(const engine::Handle<engine::TextLabel>& label, const std::string& text) {
    if (engine::TextLabel* l = label.get()) {
        l->setText(text);
    }
}

}  // namespace

ConfirmWindow::ConfirmWindow() : Callback_(NoAnswer()) {}

const IDialogInterface::AnswerCallback& ConfirmWindow::NoAnswer() {
    // Calling an empty std::function throws, so empty slots hold this one and answer needs no
    // test.
    static const AnswerCallback none = [](DialogValue) {};
    return none;
}

void ConfirmWindow::awake() {
    // Read here and not in Show, so a reused window opens to the template's scale whatever scale
    // its last motion left.
    if (engine::LayoutRect* rect = gameObject()->rect()) {
        restScale_ = rect->localScale();
    }
}

void ConfirmWindow::start() {
    const engine::Handle<ConfirmWindow> self(this);
    button_no_ = bindEnclosingButton(text_no_, self, &ConfirmWindow::OnClickNo);
    button_yes_ = bindEnclosingButton(text_yes_, self, &ConfirmWindow::OnClickYes);
    button_ok_ = bindEnclosingButton(text_ok_, self, &ConfirmWindow::Ok);
    // Set last because WaitOpen polls it; before this point Show would find no buttons to switch
    // on.
    initialize = true;
}

void ConfirmWindow::Ok() {
    answer(DialogValue::ok);
}

void ConfirmWindow::OnClickYes() {
    answer(DialogValue::yes);
}

void ConfirmWindow::OnClickNo() {
    answer(DialogValue::no);
}

void ConfirmWindow::answer(DialogValue value) {
    // A copy, so a callback that replaces the slot still finishes.
    const AnswerCallback callback = Callback_;
    // The window is still listed as active here, so a dialog requested by the callback gets
    // another window.
    callback(value);
    Hide();
}

void ConfirmWindow::Hide() {
    data_.reset();
    engine::GameObject* object = gameObject();
    if (object == nullptr) {
        return;
    }
    object->setActive(false);
    // Iterates over a copy, because a target may lead to Reset, which empties the list.
    const std::vector<HideAction> targets = OnHideAction;
    for (const HideAction& target : targets) {
        target(*object);
    }
}

void ConfirmWindow::SetAction(AnswerCallback callback) {
    Callback_ = callback ? std::move(callback) : NoAnswer();
}

void ConfirmWindow::DestroyObject() {
    engine::GameObject* object = gameObject();
    if (object == nullptr) {
        return;
    }
    // ClosedDialog can call this from inside Hide; the object is already off by then, so Hide is
    // not entered twice.
    if (object->activeSelf()) {
        Hide();
    }
    object->destroy();
}

void ConfirmWindow::Reset() {
    if (engine::GameObject* object = gameObject()) {
        // Clear until Show has filled it, so the card never shows the last dialog's texts or
        // none at all.
        if (auto* group = object->getComponent<engine::GroupOpacity>()) {
            group->setAlpha(0.0f);
        }
        object->setActive(true);
    }
    // A leftover ClosedDialog target would run twice at the next hide: the first call moves the
    // window to the reuse list, the second finds it unlisted and destroys it.
    OnHideAction.clear();
    Callback_ = NoAnswer();
    data_.reset();
}

void ConfirmWindow::Open(const DialogData& data) {
    data_ = data;
    startTask(WaitOpen(this));
}

void ConfirmWindow::Show() {
    // A reused window may still have the buttons of its last dialog on, so all three go off before
    // the type picks.
    setButtonShown(button_no_, false);
    setButtonShown(button_yes_, false);
    setButtonShown(button_ok_, false);
    if (!data_) {
        return;
    }
    if (data_->type_ == DialogType::yes_no) {
        setText(text_no_, data_->no_);
        setText(text_yes_, data_->yes_);
        setButtonShown(button_no_, true);
        setButtonShown(button_yes_, true);
    } else if (data_->type_ == DialogType::ok) {
        setText(text_ok_, data_->ok_);
        setButtonShown(button_ok_, true);
    }
    setText(text_notice_, data_->notice_);
    if (engine::GameObject* object = gameObject();
        object != nullptr && object->activeInHierarchy()) {
        startTask(pop_motion::PopUp(object->rect(), object->getComponent<engine::GroupOpacity>(),
                                    restScale_));
    }
}

engine::Task ConfirmWindow::WaitOpen(engine::Handle<ConfirmWindow> window) {
    co_await engine::nextFrame();
    // The window can be destroyed during a wait, so the handle is tested after each one.
    while (window && !window->initialize) {
        co_await engine::nextFixedStep();
    }
    if (ConfirmWindow* w = window.get()) {
        w->Show();
    }
}
