/*
 * Drives the online part of the settings screen from the state of the active score store.
 * Refresh() copies that state to the switch, status line and buttons, while a follower task
 * repeats it when the store signals a change. Nickname editing borrows the status line for the
 * draft, so editing_ holds the follower's redraws back and saving_ blocks input until the service
 * answers. Requests to the store and dialogs answer through callbacks holding a handle, because
 * this component may be gone by then.
 */
#include "ui/online_settings.hpp"

#include "common/texts.hpp"
#include "engine/game_object.hpp"
#include "engine/input.hpp"
#include "engine/text_label.hpp"
#include "engine/toggle.hpp"
#include "services/game_services_platform.hpp"
#include "services/nickname.hpp"
#include "services/online_score_store.hpp"
#include "ui/dialog_window_manager.hpp"

void OnlineSettings::onEnable() {
    // saving_ is left alone here: a request sent before the screen closed may still be pending,
    // and its answer clears the flag.
    editing_ = false;
    Refresh();
    // A follower left from an earlier opening carries on, so a second one would refresh twice for
    // one change. One that ended for lack of a store is started anew.
    if (!follow_.running()) {
        follow_ = startTask(FollowTask(this));
    }
}

void OnlineSettings::onDisable() {
    // Closing the screen abandons an edit.
    editing_ = false;
}

void OnlineSettings::update() {
    // Ignoring input during a save keeps draft_ equal to the name that was sent.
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
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so that a whole character goes, not
        // half of one. For "né" (6E C3 A9) cut starts at 2, A9 is a continuation byte, cut becomes
        // 1 at C3, and erase(1) leaves "n".
        std::size_t cut = draft_.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(draft_[cut]) & 0xC0U) == 0x80U) {
            --cut;
        }
        draft_.erase(cut);
        changed = true;
    }
    // Handled after typing and Backspace, so a name finished in the same frame as Enter is sent
    // complete.
    if (engine::Input::keyDown(engine::Key::Enter)) {
        saveNickname();
        return;
    }
    // Without a change nothing is redrawn, which leaves a refusal note readable until the next
    // edit.
    if (changed) {
        showEditing("");
    }
}

void OnlineSettings::showEditing(const std::string& note) {
    if (engine::TextLabel* status = status_.get()) {
        // "New nickname: …|", and after a refusal why.
        status->setText(note.empty()
                            ? std::string(texts::get(TextKey::NicknameDraft)) + " " + draft_ + "|"
                            : note);
    }
    if (engine::TextLabel* caption = nicknameCaption_.get()) {
        caption->setText(texts::get(TextKey::NicknameSave));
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
    // Raised before the request, so that an answer arriving during the call itself is not
    // overwritten by a late true.
    saving_ = true;
    showEditing(texts::get(TextKey::NicknameSaving));
    store->ChangeNickname(draft_,
                          [self = engine::Handle<OnlineSettings>(this)](NicknameChange result) {
                              OnlineSettings* settings = self.get();
                              if (settings == nullptr) {
                                  return;
                              }
                              // Cleared before the editing_ check: otherwise closing the screen
                              // during a save would leave the flag up, and the nickname button
                              // would stay dead after reopening.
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
                                      // editing_ and draft_ stay as they are, so the player can
                                      // correct the name or send it again.
                                      settings->showEditing(texts::get(TextKey::NicknameRefused));
                                      break;
                                  case NicknameChange::Unreachable:
                                      settings->showEditing(texts::get(TextKey::OnlineUnreachable));
                                      break;
                              }
                          });
}

engine::Task OnlineSettings::FollowTask(engine::Handle<OnlineSettings> settings) {
    // Tasks of a switched-off object stand still, so this follows only while the screen shows.
    while (settings) {
        // Fetched again each round, as the active store may differ after a wait.
        OnlineScoreStore* store = OnlineScoreStore::Active();
        if (store == nullptr) {
            co_return;
        }
        co_await store->changed().wait();
        // The component may have been destroyed during the wait, hence the second handle test.
        // During an edit a refresh would replace the draft with the ordinary status.
        if (settings && !settings->editing_) {
            settings->Refresh();
        }
    }
}

// The checks run from the most basic condition up, and the first one unmet decides the text. A
// registered player "Ann" with the service out of reach gets the nickname label, "Ann", then " · "
// and the offline text.
std::string OnlineSettings::StatusText(const OnlineScoreStore* store) {
    if (store == nullptr || !store->Configured()) {
        return texts::get(TextKey::OnlineNoServer);
    }
    if (!store->OptedIn()) {
        return texts::get(TextKey::OnlineOffHint);
    }
    if (!store->Registered()) {
        return texts::get(store->Reachable() ? TextKey::OnlineConnecting
                                             : TextKey::OnlineUnreachable);
    }
    std::string text = std::string(texts::get(TextKey::OnlineNickname)) + " ";
    const std::string nickname = store->Nickname();
    text += nickname.empty() ? texts::get(TextKey::NicknameNone) : nickname;
    if (!store->Reachable()) {
        text += std::string(" · ") + texts::get(TextKey::OnlineOffline);
    }
    return text;
}

void OnlineSettings::Refresh() {
    const OnlineScoreStore* store = OnlineScoreStore::Active();
    const bool configured = store != nullptr && store->Configured();
    if (engine::Toggle* toggle = toggle_.get()) {
        // Set without notifying, so that showing the state is not taken for a flip by the player.
        toggle->setIsOnWithoutNotify(configured && store->OptedIn());
        toggle->setInteractable(configured);
    }
    if (engine::TextLabel* status = status_.get()) {
        status->setText(StatusText(store));
    }
    if (engine::TextLabel* caption = nicknameCaption_.get()) {
        caption->setText(texts::get(TextKey::NicknameChange));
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
        // Puts the switch back to off, since the player's flip has already moved it.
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
    // Shows the state the store has right after the call; the callback shows it again once the
    // outcome is known.
    Refresh();
}

DialogData OnlineSettings::DeleteQuestion() {
    DialogData data;
    data.type_ = DialogType::yes_no;
    data.notice_ = texts::get(TextKey::OnlineDeleteQuestion);
    data.yes_ = texts::get(TextKey::OnlineDeleteYes);
    data.no_ = texts::get(TextKey::Cancel);
    return data;
}

DialogData OnlineSettings::DeletedNotice(bool deleted) {
    DialogData data;
    data.type_ = DialogType::ok;
    data.notice_ = texts::get(deleted ? TextKey::OnlineDeleted : TextKey::OnlineDeleteFailed);
    data.ok_ = texts::get(TextKey::Ok);
    return data;
}

void OnlineSettings::AskToDelete() {
    DialogWindowManager* dialogs = DialogWindowManager::Instance.get();
    if (dialogs == nullptr || OnlineScoreStore::Active() == nullptr) {
        return;
    }
    dialogs->ShowDialog(
        DeleteQuestion(), [self = engine::Handle<OnlineSettings>(this)](DialogValue answer) {
            // Looked up again because the store may have gone while the question was open.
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
