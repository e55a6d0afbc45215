#pragma once

#include <vector>

#include "common/game_enums.hpp"
#include "common/single_instance.hpp"
#include "engine/task.hpp"
#include "flow/screen_stack.hpp"

// Which screens are open on top of the main menu, in the order they were opened. The head tells
// which screen the player is looking at; the menu shows when the stack is empty. The stack only
// holds identifiers: CanvasController shows and hides the panels and pushes and pops them.
// A plain object made on first use; it lives to the end of the process.
class ScreenStackController final : public ScreenStack {
  public:
    ScreenStackController();

    // The single stack, made (empty) on first use.
    static ScreenStackController& getInstance();
    // Tests only: the next getInstance() makes a fresh, empty stack. A reference taken before is
    // not valid afterwards.
    static void resetForTests();

    // Empties the stack (the constructor calls it).
    void init();
    void addStack(EnumScreen enumScreen);
    // Pops the head when it equals `enumScreen`; otherwise nothing.
    void removeEqualsPop(EnumScreen enumScreen);
    void clear();
    // Pops and returns the head; std::logic_error on an empty stack. Nothing in the game calls it.
    EnumScreen getScreenRemove();
    // The head, or NONE for an empty stack.
    EnumScreen getScreenHead() const override;
    // One press of the back key: acts on the screen on top (quits from the menu).
    void doBackStackScreen() override;

    // Bottom first.
    const std::vector<EnumScreen>& Screens() const { return mStackScreen; }
    // Notified whenever the stack changes (for frame tasks that follow the screens).
    engine::TaskSignal& changed() override { return changed_; }

  private:
    std::vector<EnumScreen> mStackScreen;
    engine::TaskSignal changed_;

    static single_instance::Plain<ScreenStackController> instance;
};
