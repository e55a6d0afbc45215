#pragma once

#include "common/game_enums.hpp"

namespace engine {
class TaskSignal;
}

// The screen stack as the layers below the screens see it: which screen is on top, one press of
// the back key, and a signal of its changes. The screens' ScreenStackController is the one
// implementation; the flow and the services reach it through FlowLinks::screenStack.
class ScreenStack {
  public:
    // The head, or NONE for an empty stack.
    virtual EnumScreen getScreenHead() const = 0;
    // One press of the back key: acts on the screen on top (quits from the menu).
    virtual void doBackStackScreen() = 0;
    // Notified whenever the stack changes (for frame tasks that follow the screens).
    virtual engine::TaskSignal& changed() = 0;

  protected:
    ~ScreenStack() = default;
};
