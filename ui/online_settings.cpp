#include "ui/online_settings.hpp"

#include "engine/game_object.hpp"
#include "engine/input.hpp"
#include "engine/text_label.hpp"
#include "engine/toggle.hpp"
#include "services/game_services_platform.hpp"
#include "services/nickname.hpp"
#include "services/online_score_store.hpp"
#include "ui/dialog_window_manager.hpp"

void OnlineSettings::onEnable() {
    editing_ = false;
    Refresh();
    if (!follow_.running()) {
        follow_ = startTask(FollowTask(this));
    }
}

void OnlineSettings::onDisable() {
    // Closing the screen abandons an edit.
    editing_ = false;
}

void OnlineSettings::update() {
    if (!editing_ || saving_) {
        return;
    }
    bool changed = false;
    const std::string typed = engine::Input::typedText();
    if (!typed.empty()) {
        // Only what a nickname may hold, and no more of it than fits.
        draft_ = CleanNickname(draft_ + typed);
        changed = true;
    }
    if (engine::Input::keyDown(engine::Key::Backspace) && !draft_.empty()) {
        std::size_t cut = draft_.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(draft_[cut]) & 0xC0U) == 0x80U) {
            --cut;
        }
        draft_.erase(cut);
        changed = true;
    }
    if (engine::Input::keyDown(engine::Key::Enter)) {
        saveNickname();
        return;
    }
    if (changed) {
        showEditing("");
    }
}

void OnlineSettings::showEditing(const std::string& note) {
    if (engine::TextLabel* status = status_.get()) {
        // "New nickname: …|", and after a refusal why.
        status->setText(note.empty() ? "새 닉네임: " + draft_ + "|" : note);
    }
    if (engine::TextLabel* caption = nicknameCaption_.get()) {
        caption->setText(kSaveCaption);
    }
}

void OnlineSettings::NicknameButton() {
    OnlineScoreStore* store = OnlineScoreStore::Active();
    if (store == nullptr || !store->Registered() || saving_) {
        return;
    }
    if (!editing_) {
        editing_ = true;
        draft_ = store->Nickname();
        showEditing("");
        return;
    }
    saveNickname();
}

void OnlineSettings::saveNickname() {
    OnlineScoreStore* store = OnlineScoreStore::Active();
    if (store == nullptr || saving_) {
        return;
    }
    saving_ = true;
    showEditing("저장하는 중…");  // saving
    store->ChangeNickname(draft_, [self = engine::Handle<OnlineSettings>(this)](
                                      NicknameChange result) {
        OnlineSettings* settings = self.get();
        if (settings == nullptr) {
            return;
        }
        settings->saving_ = false;
        if (!settings->editing_) {
            return;  // the screen closed meanwhile
        }
        switch (result) {
            case NicknameChange::Changed:
                settings->editing_ = false;
                settings->Refresh();
                break;
            case NicknameChange::Refused:
                settings->showEditing("쓸 수 없는 닉네임이에요");  // this nickname cannot be used
                break;
            case NicknameChange::Unreachable:
                settings->showEditing("서버에 연결할 수 없어요");  // the server cannot be reached
                break;
        }
    });
}

engine::Task OnlineSettings::FollowTask(engine::Handle<OnlineSettings> settings) {
    // Tasks of a switched-off object stand still, so this follows only while the screen shows.
    while (settings) {
        OnlineScoreStore* store = OnlineScoreStore::Active();
        if (store == nullptr) {
            co_return;
        }
        co_await store->changed().wait();
        if (settings && !settings->editing_) {
            settings->Refresh();
        }
    }
}

std::string OnlineSettings::StatusText(const OnlineScoreStore* store) {
    if (store == nullptr || !store->Configured()) {
        return "온라인 순위 서버가 설정되지 않았어요";  // no ranking server is configured
    }
    if (!store->OptedIn()) {
        return "켜면 다른 사람들과 순위를 겨뤄요";  // switch on to compete with others
    }
    if (!store->Registered()) {
        return store->Reachable() ? "서버에 연결하는 중…"       // connecting to the server
                                  : "서버에 연결할 수 없어요";  // the server cannot be reached
    }
    std::string text = "닉네임: ";  // nickname
    const std::string nickname = store->Nickname();
    text += nickname.empty() ? "(없음)" : nickname;  // (none)
    if (!store->Reachable()) {
        text += " · 연결 안 됨";  // offline
    }
    return text;
}

void OnlineSettings::Refresh() {
    const OnlineScoreStore* store = OnlineScoreStore::Active();
    const bool configured = store != nullptr && store->Configured();
    if (engine::Toggle* toggle = toggle_.get()) {
        toggle->setIsOnWithoutNotify(configured && store->OptedIn());
        toggle->setInteractable(configured);
    }
    if (engine::TextLabel* status = status_.get()) {
        status->setText(StatusText(store));
    }
    if (engine::TextLabel* caption = nicknameCaption_.get()) {
        caption->setText(kChangeCaption);
    }
    const bool known = configured && store->Registered();
    for (const auto* button : {&deleteButton_, &nicknameButton_}) {
        if (engine::GameObject* object = button->get()) {
            object->setActive(known);
        }
    }
}

void OnlineSettings::SwitchOnline(bool on) {
    OnlineScoreStore* store = OnlineScoreStore::Active();
    if (store == nullptr || !store->Configured()) {
        Refresh();
        return;
    }
    // The name the player goes by locally is the first nickname on the service.
    store->SetOptedIn(on, GameServicesPlatform::Current().UserName(),
                      [self = engine::Handle<OnlineSettings>(this)](bool) {
                          if (OnlineSettings* settings = self.get()) {
                              settings->Refresh();
                          }
                      });
    Refresh();
}

DialogData OnlineSettings::DeleteQuestion() {
    DialogData data;
    data.type_ = DialogType::yes_no;
    // Delete all online records? Your rows leave the boards and cannot be brought back.
    data.notice_ = "온라인 기록을 모두 지울까요?\n순위표에서 내 기록이 사라지고\n되돌릴 수 없어요.";
    data.yes_ = "지우기";  // delete
    data.no_ = "취소";     // cancel
    return data;
}

DialogData OnlineSettings::DeletedNotice(bool deleted) {
    DialogData data;
    data.type_ = DialogType::ok;
    data.notice_ = deleted ? "온라인 기록을 지웠어요."  // the online records are deleted
                                                        // They could not be deleted: the server
                                                        // cannot be reached. Try later.
                           : "서버에 연결할 수 없어 지우지 못했어요.\n나중에 다시 해 주세요.";
    data.ok_ = "확인";
    return data;
}

void OnlineSettings::AskToDelete() {
    DialogWindowManager* dialogs = DialogWindowManager::Instance.get();
    if (dialogs == nullptr || OnlineScoreStore::Active() == nullptr) {
        return;
    }
    dialogs->ShowDialog(
        DeleteQuestion(), [self = engine::Handle<OnlineSettings>(this)](DialogValue answer) {
            OnlineScoreStore* store = OnlineScoreStore::Active();
            if (answer != DialogValue::yes || store == nullptr) {
                return;
            }
            // The answer may come after the screen closed: the notice needs only the dialogs.
            store->DeleteOnlineData([self](bool deleted) {
                if (DialogWindowManager* shown = DialogWindowManager::Instance.get()) {
                    shown->ShowDialog(DeletedNotice(deleted), [](DialogValue) {});
                }
                if (OnlineSettings* settings = self.get()) {
                    settings->Refresh();
                }
            });
        });
}
