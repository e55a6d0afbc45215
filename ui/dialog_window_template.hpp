#pragma once

#include "engine/picture.hpp"
#include "engine/template.hpp"

// Pictures of the dialog window; the colours come from the game's palette. Without pictures the
// card and buttons are drawn as plain colour.
struct DialogWindowLook {
    engine::PicturePtr card;    // white rounded card
    engine::PicturePtr button;  // white pill, tinted per button
};

// The dialog window template: a centred card ("Window", with ConfirmWindow) holding the notice
// label ("Window/Card/Notice") and the no, yes and OK buttons ("Window/Card/No", ".../Yes",
// ".../Ok"), each with its label ("Label"). Hidden buttons leave no gap: yes/no share the row
// that OK fills alone.
engine::Template makeDialogWindowTemplate(DialogWindowLook look = {});
