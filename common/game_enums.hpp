#pragma once

#include <cstdint>
#include <type_traits>

// The enumerations shared by the board, the game flow, the screens, the pools and the audio.
// Every value is fixed: some are stored (modes) or index arrays set in the scene (effects,
// sounds), so they must never be renumbered.

// The four playable modes; GameMode_Max counts them and is never played.
enum class GameMode : std::int32_t {
    GameMode_Easy = 0,
    GameMode_Normal = 1,
    GameMode_Hard = 2,
    GameMode_Time = 3,
    GameMode_Max = 4,
};

// What kind of game a mode is: a normal board, or the board against the countdown.
enum class GameModeType : std::int32_t {
    GameModeType_None = 0,
    GameModeType_Normal = 1,
    GameModeType_TimeAttack = 2,
};

// The boost items; each has its row in common/items.hpp, whose key forms its stored keys
// ("BoostItemCount_Bomb").
enum class ItemType : std::int32_t {
    Bomb = 0,
    Horizontal = 1,
    None = 2,
    // Takes back the last removal of the game (after None: the stored numbers never change).
    Undo = 3,
};

// The screens of the screen stack. MENU and NONE are never pushed. LEADERBOARD is the local
// game services' leaderboard screen and HOW_TO_PLAY the rules panel, both opened from the menu;
// they came later and so follow NONE.
enum class EnumScreen : std::int32_t {
    MENU = 0,
    GAME = 1,
    SETTINGS = 2,
    CREDITS = 3,
    GAME_OVER = 4,
    GAME_PAUSE = 5,
    NONE = 6,
    LEADERBOARD = 7,
    HOW_TO_PLAY = 8,
};

// Which buttons a dialog offers.
enum class DialogType : std::int32_t {
    yes_no = 0,
    ok = 1,
};

// A dialog's answer; none when no dialog could be shown.
enum class DialogValue : std::int32_t {
    yes = 0,
    no = 1,
    ok = 2,
    none = 3,
};

// What a pooled object is.
enum class PoolType : std::int32_t {
    none = 0,
    effect = 1,
};

// Effect kinds; they index the pool's effect templates.
enum class EffectType : std::int32_t {
    // Spelled as callers and stored data expect: kept letter for letter, must not be corrected.
    destory = 0,
    bomb = 1,
};

// Interface sounds; they index the audio manager's interface clips. max counts them.
enum class UISoundType : std::int32_t {
    click = 0,
    hide = 1,
    show = 2,
    bomb = 3,
    Horizontal = 4,
    max = 5,
};

// The number behind a value of one of these enumerations (for indexing and storing).
template <class E>
requires std::is_enum_v<E>
constexpr std::underlying_type_t<E> enumValue(E value) {
    return static_cast<std::underlying_type_t<E>>(value);
}

// The game's feedback sounds beside the interface sounds; they index the audio manager's
// feedback clips. count counts them.
enum class FeedbackSound : std::int32_t {
    tick = 0,
    new_best = 1,
    bump = 2,
    count = 3,
};
