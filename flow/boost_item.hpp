#pragma once

#include <cstdint>
#include <string>

#include "common/game_enums.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/task.hpp"

enum class DialogValue : std::int32_t;

namespace engine {
class GameObject;
class Image;
class TextLabel;
}  // namespace engine

// One boost item button of the game screen (a row of common/items.hpp: the bomb, the horizontal
// line). It shows how many items of its kind the player holds, read from the store under
// "BoostItemCount_<kind>", and a lock mark while another item is selected. Its row says how many
// a new game and an advertisement give. The selection itself is kept by GameModeManager.
class BoostItem : public engine::Component {
  public:
    // Set in the scene.
    ItemType type_ = ItemType::None;
    engine::Handle<engine::Image> img_lock_;        // lock mark, visible while locked
    engine::Handle<engine::TextLabel> text_count_;  // number of items held
    engine::Handle<engine::Image> image_buy_;       // shown instead of the number when none held
    // Optional: the glow shown (and pulsing) while the item is armed, and the button's own
    // picture with the tint it takes meanwhile.
    engine::Handle<engine::Image> img_glow_;
    engine::Handle<engine::Image> img_button_;
    engine::Color armed_tint_{1.0f, 0.79f, 0.24f, 0.55f};
    // Optional: the hint that explains the item the first time it is armed (an object with a
    // group opacity and a text label, shared by the buttons); the text is the item's own.
    engine::Handle<engine::GameObject> hint_;
    engine::Handle<engine::TextLabel> hint_text_;

    // The button's click: while items are held, selects (or deselects) this item through
    // GameModeManager; with none held, offers a rewarded advertisement for ten more, or refuses
    // once the reward of this game was taken. Ignored while locked.
    void OnClick();
    // The answer to the offer: yes or ok starts the rewarded advertisement.
    void Advertise(DialogValue value);
    // The end of the advertisement: ten items and the reward taken on success, the not-ready
    // notice otherwise.
    void GoogleAdWatchReward(bool success);
    void AdWatchReward(bool success);
    // Refreshes the lock mark and the number from the store.
    void UpdateItem();
    void LockItem();
    void UnlockItem();
    bool IsLock() const { return lock_; }
    void IncItemCount(std::int32_t count);
    void DecItemCount();
    // Three items, the advertisement reward available again; saves the store.
    void ResetItemCount();
    // Called when the item becomes selected; does nothing.
    void ActiveItem() {}
    // The armed look: the glow pulses once a second and the button takes the armed tint.
    void ShowArmed(bool armed);
    bool IsArmed() const { return armed_; }
    static engine::Task PulseTask(engine::Handle<engine::Image> glow);
    // The first-use hint: fades in, stays a few seconds, fades out; frames of each part.
    static engine::Task HintTask(engine::Handle<engine::GameObject> hint);
    static constexpr int kHintFadeFrames = 6;
    static constexpr int kHintHoldFrames = 120;
    // The stored key that says the hint of a kind was shown: "ItemHintShown_Bomb", ...
    static const std::string& HintKey(ItemType type);
    // Frames of one pulse.
    static constexpr int kPulseFrames = 30;
    ItemType GetBoostItemType() const { return type_; }
    // The count last read from the store.
    std::int32_t HaveCount() const { return have_count_; }

    // The stored keys of a kind: "BoostItemCount_Bomb", "AdWatchReward_Bomb", ...
    static const std::string& CountKey(ItemType type);
    static const std::string& RewardKey(ItemType type);

  protected:
    void awake() override;
    void start() override;
    void onEnable() override;

  private:
    void startPulse();
    void showHintOnce();
    void hideHint();

    bool lock_ = false;
    bool armed_ = false;
    engine::Color idle_tint_ = engine::Color::white();
    engine::TaskHandle pulse_;
    engine::TaskHandle hintTask_;
    std::int32_t have_count_ = 0;
};
