/*
 * Hands each dialog request a window and takes the window back once it is hidden. ShowDialog picks
 * or makes one, and the hide target it adds leads back to ClosedDialog, which moves the window
 * from the active list to the reuse list. UpdatePanel follows each change of the active list, so
 * the dimming matches it.
 */
#include "ui/dialog_window_manager.hpp"

#include <algorithm>
#include <string>

#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/scene.hpp"
#include "ui/confirm_window.hpp"

engine::Handle<DialogWindowManager> DialogWindowManager::Instance;

void DialogWindowManager::start() {
    Instance = this;
    UpdatePanel();
}

void DialogWindowManager::ShowDialog(const DialogData& data, AnswerCallback callback) {
    // Both the failure path below and the window's answer call this without a test.
    if (!callback) {
        callback = ConfirmWindow::NoAnswer();
    }

    // The window hidden longest ago, else a new one from the template.
    engine::GameObject* object = nullptr;
    if (!disable_windows_.empty()) {
        object = disable_windows_.front().get();
        disable_windows_.erase(disable_windows_.begin());
    } else if (engine::Scene* host = scene()) {
        object = host->instantiate(default_dialog_template_, gameObject());
        if (object != nullptr && object->getComponent<ConfirmWindow>() != nullptr) {
            // Each window its own path, so a tap by path never lands on a hidden one.
            object->setName(std::string(kWindowName) + std::to_string(++made_windows_));
        }
    }
    ConfirmWindow* window = object != nullptr ? object->getComponent<ConfirmWindow>() : nullptr;
    if (window == nullptr) {
        // With no window to show, the caller still gets its one answer, and the lists and the
        // dimming stay as they were.
        callback(DialogValue::none);
        return;
    }

    if (engine::LayoutRect* rect = object->rect()) {
        rect->setLocalPosition({0.0f, 0.0f});
    }
    // Reset comes first because it empties the callback and the hide targets set below.
    window->Reset();
    window->Callback_ = std::move(callback);
    window->Open(data);
    window->OnHideAction.push_back(
        [manager = engine::Handle<DialogWindowManager>(this)](engine::GameObject& dlg) {
            if (DialogWindowManager* m = manager.get()) {
                m->ClosedDialog(dlg);
            }
        });
    active_windows_.emplace_back(object);
    UpdatePanel();
}

void DialogWindowManager::UpdatePanel() {
    // A window destroyed without being hidden would otherwise stay listed and keep the screen
    // dimmed.
    std::erase_if(active_windows_,
                  [](const engine::Handle<engine::GameObject>& window) { return !window.live(); });
    if (engine::Image* dim = panel_img_.get()) {
        dim->setEnabled(!active_windows_.empty());
    }
}

void DialogWindowManager::ClosedDialog(engine::GameObject& dlg) {
    const auto found = std::find_if(
        active_windows_.begin(), active_windows_.end(),
        [&dlg](const engine::Handle<engine::GameObject>& window) { return window == &dlg; });
    if (found != active_windows_.end()) {
        // If window 2 closes before window 1, the list holds 2, 1 and the next request takes 2.
        disable_windows_.emplace_back(&dlg);
        active_windows_.erase(found);
        UpdatePanel();
        return;
    }
    if (auto* dialog = dlg.getComponent<IDialogInterface>()) {
        dialog->DestroyObject();
    }
}
