#pragma once

#include <string>

#include "common/game_enums.hpp"

// What a dialog shows: which buttons, their labels and the message. The caller builds it; the
// window keeps its own copy while the dialog is shown.
struct DialogData {
    DialogType type_ = DialogType::yes_no;
    std::string yes_;
    std::string no_;
    std::string ok_;
    std::string notice_;
};
