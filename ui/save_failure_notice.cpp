/*
 * Turns a failed save reported by GuardedPrefs into a single notice dialog. awake() registers the
 * listener and onDestroy() removes it, while shown_ keeps further failures quiet once a notice is
 * up.
 */
#include "ui/save_failure_notice.hpp"

#include "common/texts.hpp"
#include "engine/handle.hpp"
#include "persistence/guarded_prefs.hpp"
#include "ui/dialog_window_manager.hpp"

DialogData SaveFailureNotice::Notice() {
    DialogData data;
    data.type_ = DialogType::ok;
    data.notice_ = texts::get(TextKey::SaveFailed);
    data.ok_ = texts::get(TextKey::Ok);
    return data;
}

void SaveFailureNotice::awake() {
    GuardedPrefs::SetSaveFailedListener([self = engine::Handle<SaveFailureNotice>(this)] {
        if (SaveFailureNotice* notice = self.get()) {
            notice->SaveFailed();
        }
    });
}

void SaveFailureNotice::onDestroy() {
    GuardedPrefs::SetSaveFailedListener({});
}

void SaveFailureNotice::SaveFailed() {
    if (shown_) {
        return;
    }
    DialogWindowManager* dialogs = DialogWindowManager::Instance.get();
    // Leaves shown_ false, so the next failed save gets another chance.
    if (dialogs == nullptr) {
        return;
    }
    // Set before the call: if the dialog answers none at once, the callback's reset must come
    // last, or no later failure would be told.
    shown_ = true;
    dialogs->ShowDialog(Notice(),
                        [self = engine::Handle<SaveFailureNotice>(this)](DialogValue answer) {
                            // No window could be had: the next failed save tries again.
                            if (SaveFailureNotice* notice = self.get();
                                notice != nullptr && answer == DialogValue::none) {
                                notice->shown_ = false;
                            }
                        });
}
