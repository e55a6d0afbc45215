#pragma once

#include <string>

#include "common/dialog_data.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/task.hpp"

namespace engine {
class GameObject;
class TextLabel;
class Toggle;
}  // namespace engine
class OnlineScoreStore;

// The online part of the settings screen: the switch for online rankings, what the service
// knows of the player (their nickname, or why there is none) and the button that deletes the
// player's online data after a confirmation. While the screen is open it follows the store's
// changes; without a score service configured the switch stays off and says so.
class OnlineSettings : public engine::Component {
  public:
    // Set in the scene.
    engine::Handle<engine::Toggle> toggle_;
    engine::Handle<engine::TextLabel> status_;
    engine::Handle<engine::GameObject> deleteButton_;
    engine::Handle<engine::GameObject> nicknameButton_;
    engine::Handle<engine::TextLabel> nicknameCaption_;  // the nickname button's caption

    // The switch changed (by the player).
    void SwitchOnline(bool on);
    // The delete button: asks first, deletes on yes.
    void AskToDelete();
    // The nickname button: starts editing the nickname (typed on the keyboard; Backspace takes
    // the last character back), or, while editing, sends it to the service.
    void NicknameButton();
    bool editing() const { return editing_; }
    const std::string& draft() const { return draft_; }
    // Shows the store's state on the switch, the status line and the buttons.
    void Refresh();

    // The status line for the state of `store` (nullptr: no service configured).
    static std::string StatusText(const OnlineScoreStore* store);
    static DialogData DeleteQuestion();
    static DialogData DeletedNotice(bool deleted);

  protected:
    void onEnable() override;
    void onDisable() override;
    // While editing: takes this frame's typed text, Backspace and Enter.
    void update() override;
    bool updatesWithoutInput() const override { return false; }

  private:
    void saveNickname();
    void showEditing(const std::string& note);

    bool editing_ = false;
    bool saving_ = false;
    std::string draft_;
    static engine::Task FollowTask(engine::Handle<OnlineSettings> settings);
    engine::TaskHandle follow_;
};
