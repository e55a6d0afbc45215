#pragma once

// The panels' transitions as the game flow asks for them. The screens' CanvasController is the
// one implementation; the flow reaches it through FlowLinks::screens.
class GameScreens {
  public:
    virtual void toGamePanel() = 0;
    virtual void fromGamePanel() = 0;
    virtual void toGamePause() = 0;
    virtual void toGameOver() = 0;
    virtual void fromGameOver() = 0;
    // Closes whatever screen is on top of the screen stack.
    virtual void HeadCanvasClose() = 0;
    // Closes every screen on top of the stack at once, emptying it.
    virtual void closeAllScreens() = 0;

  protected:
    ~GameScreens() = default;
};
