#pragma once

#include <functional>

#include "common/game_enums.hpp"

// A dialog window as the dialog host sees it. The host finds it among a window object's
// components.
class IDialogInterface {
  public:
    using AnswerCallback = std::function<void(DialogValue)>;

    virtual ~IDialogInterface() = default;

    virtual void Ok() = 0;
    virtual void OnClickYes() = 0;
    virtual void OnClickNo() = 0;
    virtual void Hide() = 0;
    virtual void SetAction(AnswerCallback callback) = 0;
    virtual void DestroyObject() = 0;
};
