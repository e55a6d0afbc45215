#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/dialog_data.hpp"
#include "common/game_enums.hpp"
#include "flow/game_screens.hpp"
#include "flow/screen_stack.hpp"

// What the game flow asks of the screens and the services above it, which it does not include:
// the screen stack (which the services follow too) and the panels (CanvasController), the
// dialogs, the advertisements and the leaderboard. The scene fills these in before anything plays
// (scene/layer_links.cpp); an empty one throws std::bad_function_call, so a missing link shows at
// once.
struct FlowLinks {
    // The screen stack (made on first use).
    std::function<ScreenStack&()> screenStack;

    // The panels' transitions.
    std::function<GameScreens&()> screens;

    // A dialog; without a dialog host the answer is DialogValue::none at once.
    std::function<void(const DialogData&, std::function<void(DialogValue)> answer)> showDialog;
    // A dialog is open.
    std::function<bool()> dialogOpen;

    // The advertising consent as it stands after every start (granted, then revoked).
    std::function<void()> settleAdConsent;
    std::function<void()> showInterstitial;
    // A rewarded advertisement whose outcome goes to `reward` once; and dropping that callback,
    // so a later report of the same advertisement grants nothing.
    std::function<void(std::function<void(bool success)> reward)> showRewardedVideo;
    std::function<void()> dropReward;

    // Sends a finished game's score to the leaderboard: the player is taken when this is
    // called, the score sent when the returned call is made (at once, while the game services
    // are still live); `ranked` gets the place. `gameId` names the game: a later result of the
    // same game (continued after an advertisement) takes its row's place.
    using SubmitScore = std::function<void(std::int32_t score, const std::string& gameId,
                                           std::function<void(int)> ranked)>;
    std::function<SubmitScore()> scoreSubmitter;
};

// The flow's links, one set for the process.
FlowLinks& flowLinks();
