#pragma once

#include "engine/lazy_picture.hpp"
#include "engine/template.hpp"

// Pictures of the dialog window; the colours come from the game's palette. Without pictures the
// card and the buttons are drawn in plain colour.
struct DialogWindowLook {
    engine::LazyPicturePtr card;    // white rounded card, kDialogCardSize
    engine::LazyPicturePtr shadow;  // its soft shadow, kDialogShadowBlur wider on each side
    engine::LazyPicturePtr button;  // white pill, tinted per button
    // Scale of the whole window (the scene's scale for wide screens).
    float scale = 1.0f;
};

inline constexpr float kDialogCardWidth = 860.0f;
inline constexpr float kDialogCardHeight = 540.0f;
inline constexpr float kDialogCardCorner = 44.0f;
inline constexpr float kDialogShadowBlur = 28.0f;
inline constexpr float kDialogButtonWidth = 340.0f;
inline constexpr float kDialogButtonHeight = 116.0f;

// The dialog window template. The root "DialogWindow" (centred, with the ConfirmWindow) holds
// "Shadow", "Card", the message "Notice" and the buttons "No", "Yes" and "Ok", each with its
// caption in a child "Label". No and yes share the bottom row; OK sits alone in its middle.
engine::Template makeDialogWindowTemplate(DialogWindowLook look = {});
