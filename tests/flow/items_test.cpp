/*
 * Checks the boost items against a small scene holding a game-flow controller and two item
 * buttons, with counts kept in guarded preferences. A click on a button passes through the item to
 * the controller, which holds the one selection and locks the other button meanwhile. Handing the
 * controller a null item reports a use on the board and costs one of the selected item, while a
 * second click on the same button only deselects it. The tests read the result in the stored
 * counts and in the lock, count and buy parts of each button.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/items.hpp"
#include "engine/image.hpp"
#include "engine/text_label.hpp"
#include "flow/boost_item.hpp"
#include "flow/game_mode_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "tests/flow/flow_scene.hpp"

namespace {

using flow_test::FlowScene;

// Pointers to one button's parts, which the scene owns. They must not be used once the scene, or
// the button's object, has been destroyed.
struct ItemButton {
    BoostItem* item = nullptr;
    engine::Image* lock = nullptr;
    engine::TextLabel* count = nullptr;
    engine::Image* buy = nullptr;

    // The lock is shown by enabling its image, while the count and buy parts are shown by
    // activating their whole objects, hence the different checks.
    bool lockShown() const { return lock->enabled(); }
    bool countShown() const { return count->gameObject()->activeSelf(); }
    bool buyShown() const { return buy->gameObject()->activeSelf(); }
};

ItemButton makeItem(engine::GameObject& parent, ItemType type) {
    engine::GameObject& object = parent.createChild(items::itemTypeName(type));
    ItemButton b;
    b.item = &object.addComponent<BoostItem>();
    b.item->type_ = type;
    b.lock = &object.createChild("Lock").addComponent<engine::Image>();
    b.count = &object.createChild("Count").addComponent<engine::TextLabel>();
    b.buy = &object.createChild("Buy").addComponent<engine::Image>();
    // The item works on these parts through its own fields, so they are connected here, before the
    // scene is loaded.
    b.item->img_lock_ = b.lock;
    b.item->text_count_ = b.count;
    b.item->image_buy_ = b.buy;
    return b;
}

// The game-flow controller with the two item buttons of the game screen.
struct ItemScene {
    // Declared first and so destroyed last; the pointers below refer to objects inside it.
    FlowScene scene;
    GameModeManager* flow = nullptr;
    ItemButton bomb;
    ItemButton line;

    ItemScene() {
        flow = &scene.add<GameModeManager>("GameModeManager");
        bomb = makeItem(scene.root(), ItemType::Bomb);
        line = makeItem(scene.root(), ItemType::Horizontal);
        // The controller needs both items in its list to lock one when the other is selected. The
        // list is filled before the load.
        flow->items_ = {bomb.item, line.item};
        scene.load();
        scene.step();
        // Gives every test the same start of three items each, whatever the load left in the
        // store.
        for (ItemButton* b : {&bomb, &line}) {
            b->item->ResetItemCount();
        }
    }
};

TEST(BoostItem, ResetGivesThreeItemsAndTheRewardBackAndSaves) {
    ItemScene s;
    GuardedPrefs::SetInt("AdWatchReward_Bomb", 1);
    GuardedPrefs::SetInt("BoostItemCount_Bomb", 0);
    // The buttons do not follow a direct write to the preferences; this call reads the count of 0
    // again and swaps the count for the buy image.
    s.bomb.item->UpdateItem();
    EXPECT_TRUE(s.bomb.buyShown());
    EXPECT_FALSE(s.bomb.countShown());

    const int saves = s.scene.saves();
    s.bomb.item->ResetItemCount();
    // Restoring the count and removing the reward share a single save of the store.
    EXPECT_EQ(s.scene.saves(), saves + 1);
    EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Bomb"), 3);
    for (const char* key : {"AdWatchReward_Bomb", "AdWatchReward_Bomb_encryption_check",
                            "AdWatchReward_Bomb_used_key"}) {
        EXPECT_FALSE(s.scene.store().hasKey(key)) << key;
    }
    EXPECT_TRUE(s.bomb.countShown());
    EXPECT_FALSE(s.bomb.buyShown());
    EXPECT_EQ(s.bomb.count->text(), "3");
    EXPECT_EQ(s.line.count->text(), "3");
}

TEST(BoostItem, CountsStopAtTheIntegerLimits) {
    ItemScene s;
    // Five below the maximum, so the reward has to stop at the limit instead of wrapping round to
    // a negative count.
    GuardedPrefs::SetInt("BoostItemCount_Bomb", std::numeric_limits<std::int32_t>::max() - 5);
    s.bomb.item->IncItemCount(items::find(ItemType::Bomb)->perReward);
    EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Bomb"),
              std::numeric_limits<std::int32_t>::max());
    GuardedPrefs::SetInt("BoostItemCount_Bomb", std::numeric_limits<std::int32_t>::min());
    s.bomb.item->DecItemCount();
    EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Bomb"),
              std::numeric_limits<std::int32_t>::min());
    // Adding -1 is held at the lower limit just as a decrement is. Neither of them raises a
    // negative count to zero.
    s.bomb.item->IncItemCount(-1);
    EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Bomb"),
              std::numeric_limits<std::int32_t>::min());
}

TEST(BoostItem, SelectingLocksTheOtherAndASecondClickDeselectsWithoutUsing) {
    ItemScene s;
    s.bomb.item->OnClick();
    EXPECT_EQ(s.flow->GetActiveBoostItem(), s.bomb.item);
    EXPECT_TRUE(s.line.item->IsLock());
    EXPECT_TRUE(s.line.lockShown());
    EXPECT_FALSE(s.bomb.item->IsLock());
    EXPECT_FALSE(s.bomb.lockShown());

    // The locked button ignores clicks, and handing it over directly changes nothing either.
    s.line.item->OnClick();
    s.flow->ActiveBoostItem(s.line.item);
    EXPECT_EQ(s.flow->GetActiveBoostItem(), s.bomb.item);
    EXPECT_TRUE(s.line.item->IsLock());

    // The count is still 3 afterwards: this path clears the selection without the cost of a use.
    s.bomb.item->OnClick();
    EXPECT_EQ(s.flow->GetActiveBoostItem(), nullptr);
    EXPECT_FALSE(s.line.item->IsLock());
    EXPECT_FALSE(s.line.lockShown());
    EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Bomb"), 3);
}

TEST(BoostItem, UseOnTheBoardCostsOneAndUnlocksBoth) {
    ItemScene s;
    // Three rounds take the count from 3 through 2 and 1 to 0. Each has to select the item again,
    // since a use clears the selection.
    for (int used = 1; used <= 3; ++used) {
        s.bomb.item->OnClick();
        ASSERT_EQ(s.flow->GetActiveBoostItem(), s.bomb.item);
        s.flow->ActiveBoostItem(nullptr);  // what the board does after applying the item
        EXPECT_EQ(s.flow->GetActiveBoostItem(), nullptr);
        EXPECT_FALSE(s.line.item->IsLock());
        EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Bomb"), 3 - used);
    }
    EXPECT_TRUE(s.bomb.buyShown());
    EXPECT_FALSE(s.bomb.countShown());
    EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Horizontal"), 3);

    // With none left a click no longer selects (it offers an advertisement instead).
    s.bomb.item->OnClick();
    EXPECT_EQ(s.flow->GetActiveBoostItem(), nullptr);
    EXPECT_FALSE(s.line.item->IsLock());

    // Without a selection, a use reported by the board costs nothing.
    s.flow->ActiveBoostItem(nullptr);
    EXPECT_EQ(GuardedPrefs::GetInt("BoostItemCount_Horizontal"), 3);
}

TEST(BoostItem, ACountEditedOutsideTheGameReadsAsNone) {
    ItemScene s;
    // Writes past the guard, so the check stored beside the count still belongs to 3. The guarded
    // read then gives 0 and not 99, and the button behaves as if no items were left.
    s.scene.store().setInt("BoostItemCount_Horizontal", 99);
    s.line.item->UpdateItem();
    EXPECT_EQ(s.line.item->HaveCount(), 0);
    EXPECT_TRUE(s.line.buyShown());
    s.line.item->OnClick();
    EXPECT_EQ(s.flow->GetActiveBoostItem(), nullptr);
}

TEST(BoostItem, ADestroyedSelectionCountsAsNone) {
    ItemScene s;
    s.bomb.item->OnClick();
    s.bomb.item->gameObject()->destroy();
    // A frame passes after the destruction, and the controller must then report no selection
    // instead of the destroyed item.
    s.scene.step();
    EXPECT_EQ(s.flow->GetActiveBoostItem(), nullptr);
    // Selecting the bomb locked this button, and a locked button ignores clicks, so the test
    // unlocks it by hand before it clicks.
    s.line.item->UnlockItem();
    s.line.item->OnClick();
    EXPECT_EQ(s.flow->GetActiveBoostItem(), s.line.item);
}

}  // namespace
