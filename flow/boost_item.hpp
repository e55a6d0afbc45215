#pragma once

#include <cstdint>
#include <string>

#include "common/game_enums.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"

namespace engine {
class Image;
class TextLabel;
}  // namespace engine

// One boost item button of the game screen (the bomb or the horizontal line). It shows how many
// items of its kind the player holds, read from the store under "BoostItemCount_<kind>", and a
// lock mark while another item is selected. The selection itself is kept by GameModeManager.
class BoostItem : public engine::Component {
  public:
    static constexpr std::int32_t kItemsPerGame = 3;
    static constexpr std::int32_t kItemsPerReward = 10;

    // Set in the scene.
    ItemType type_ = ItemType::None;
    engine::Handle<engine::Image> img_lock_;      // lock mark, visible while locked
    engine::Handle<engine::TextLabel> text_count_;  // number of items held
    engine::Handle<engine::Image> image_buy_;     // shown instead of the number when none held

    // The button's click: selects this item through GameModeManager while items are held.
    void OnClick();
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
    ItemType GetBoostItemType() const { return type_; }
    // The count last read from the store.
    std::int32_t HaveCount() const { return have_count_; }

    // The stored keys of a kind: "BoostItemCount_Bomb", "AdWatchReward_Bomb", ...
    static std::string CountKey(ItemType type);
    static std::string RewardKey(ItemType type);

  protected:
    void start() override;
    void onEnable() override;

  private:
    bool lock_ = false;
    std::int32_t have_count_ = 0;
};
