#pragma once

#include <string_view>

#include "assets/image.hpp"

namespace assets {

// Interface symbols. The glyphs (everything but `Bomb` and `Horizontal`) are white on
// transparent, to be tinted; the two item pictures are in full colour.
enum class Icon {
    Pause,
    Play,
    SoundOn,
    SoundOff,
    MusicOn,
    MusicOff,
    Back,
    Close,
    Clock,
    Trophy,
    Crown,
    Home,
    Restart,
    Settings,
    Lock,
    Video,
    Star,
    Bomb,
    Horizontal,
    Globe,
    Undo,
    Count
};

inline constexpr int kIconCount = static_cast<int>(Icon::Count);
inline constexpr int kIconSize = 96;
inline constexpr int kItemIconSize = 128;

// A square picture of the icon at any size. `Icon::Count` gives an empty picture.
RgbaImage makeIcon(Icon icon, int size);

// Whether the icon is a white glyph meant for tinting (false for the coloured item pictures).
bool isGlyph(Icon icon);

// A lower-case name for files and lookups, e.g. "sound_off".
std::string_view iconName(Icon icon);
// The icon of that name; Icon::Count for a name no icon has.
Icon iconNamed(std::string_view name);

}  // namespace assets
