/*
 * Turns failed saves into a single dialog: awake registers a listener with GuardedPrefs, and
 * SaveFailed uses shown_ to let one notice through.
 */
#include "ui/save_failure_notice.hpp"

#include "engine/handle.hpp"
#include "persistence/guarded_prefs.hpp"
#include "ui/dialog_window_manager.hpp"

DialogData SaveFailureNotice::Notice() {
    DialogData data;
    data.type_ = DialogType::ok;
    data.notice_ =
        "게임 기록을 저장하지 못했습니다.\n저장 공간을 확인해 주세요.\n다음 저장 때 다시 "
        "시도합니다.";
    data.ok_ = "확인";
    return data;
}

void SaveFailureNotice::awake() {
    // The listener is held outside this component, so it captures a handle and checks it on each
    // call.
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
    // Returning before shown_ is set keeps the notice pending for a later failure.
    DialogWindowManager* dialogs = DialogWindowManager::Instance.get();
    if (dialogs == nullptr) {
        return;
    }
    // Set before the call, so an answer of none given during ShowDialog is not overwritten
    // afterwards.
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
