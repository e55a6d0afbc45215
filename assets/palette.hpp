#pragma once

#include <array>
#include <cstdint>

#include "assets/color.hpp"
#include "common/modes.hpp"

// The game's colours, in one place so every screen shares one look: a deep blue night
// background, white cards for panels and dialogs, and vivid balls and buttons on top.
namespace assets::palette {

// Screen background, a vertical gradient.
inline constexpr Color kBackgroundTop = rgb(0x2D3178);
inline constexpr Color kBackgroundBottom = rgb(0x14163A);
// The well behind the balls, drawn over the background.
inline constexpr Color kBoardWell = rgba(0x0B0D2A, 0.42f);
// The top bar of the game screen (score, time, pause).
inline constexpr Color kTopBar = rgba(0x0B0D2A, 0.30f);

// Panels and dialogs: a white card with a soft shadow over a dimmed screen.
inline constexpr Color kPanel = rgb(0xFFFFFF);
inline constexpr Color kPanelHeader = rgb(0xEEF0FB);
inline constexpr Color kPanelDivider = rgb(0xDDE0F0);
inline constexpr Color kPanelShadow = rgba(0x05061A, 0.45f);
inline constexpr Color kDim = rgba(0x05061A, 0.60f);

// Text.
inline constexpr Color kTextOnBackground = rgb(0xFFFFFF);
inline constexpr Color kTextMutedOnBackground = rgb(0xB8BCF0);
inline constexpr Color kTextOnPanel = rgb(0x262A52);
inline constexpr Color kTextMutedOnPanel = rgb(0x4E5378);
inline constexpr Color kTextOnButton = rgb(0xFFFFFF);
inline constexpr Color kTextOnLightButton = rgb(0x262A52);
// The dark ring around text drawn straight over the balls (the points of a removal).
inline constexpr Color kTextOutline = rgb(0x0B0D2A);
// Scores and best scores.
inline constexpr Color kScore = rgb(0xFFFFFF);
inline constexpr Color kBestScore = rgb(0xFFC93C);
// The countdown label, and its colour while little time is left.
inline constexpr Color kTime = rgb(0xFFFFFF);
inline constexpr Color kTimeWarning = rgb(0xFF8A94);

// Buttons (pictures are white and tinted with these). White labels stay readable on all but
// the secondary button, which takes dark labels.
inline constexpr Color kButtonPrimary = rgb(0x2156EE);
inline constexpr Color kButtonSecondary = rgb(0xE6E8F5);
inline constexpr Color kButtonConfirm = rgb(0x187E4F);
inline constexpr Color kButtonDanger = rgb(0xD31E24);
inline constexpr Color kButtonDisabled = rgb(0x5F658D);
// Round icon buttons on the background (pause, sound, music).
inline constexpr Color kIconButton = rgba(0xFFFFFF, 0.14f);
inline constexpr Color kIcon = rgb(0xFFFFFF);
inline constexpr Color kIconOnPanel = rgb(0x4A4F80);
// Switches in the settings panel.
inline constexpr Color kToggleOn = rgb(0x1E9E63);
inline constexpr Color kToggleOff = rgb(0xC4C7DD);
// Gold for the trophy, the crown and best-score marks.
inline constexpr Color kGold = rgb(0xFFC93C);
// Gold for text on the white cards (the place of a score), dark enough to read there.
inline constexpr Color kGoldOnPanel = rgb(0x7A5200);

// A pressed button: the same colour a little darker.
constexpr Color pressed(Color c) {
    return shade(c, -0.16f);
}

// A mode's colour (its row of the mode table holds it); white labels and marks read on each.
constexpr Color modeColor(const modes::ModeInfo& mode) {
    return rgb(mode.colour);
}

// The six ball colours, by colour number. They stay apart for the common kinds of colour
// blindness too; each ball also carries its own mark.
inline constexpr std::array<Color, 6> kBallColors = {
    rgb(0xEF4B3F),  // 0 red, heart
    rgb(0x2E6BE6),  // 1 blue, square
    rgb(0x19B27A),  // 2 green, triangle
    rgb(0xF7C833),  // 3 yellow, star
    rgb(0xC553C3),  // 4 purple, diamond
    rgb(0x7ADCF5),  // 5 sky blue, ring
};

// A colour as 0xRRGGBBAA, for engines that take packed colours.
constexpr std::uint32_t packRgba(Color c) {
    const auto byte = [](float v) {
        const float clamped = v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
        return static_cast<std::uint32_t>(clamped * 255.f + 0.5f);
    };
    return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

}  // namespace assets::palette
