#pragma once

#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/handle.hpp"

#include "engine/task.hpp"

namespace engine {
class GameObject;
class TextLabel;
}  // namespace engine

// The end of a game: hands the score to the leaderboard manager, raises the mode's best score,
// fills the game-over screen's two labels and opens that screen. The screen's title says when a
// Time game ran out of time, and a new best score is celebrated with a banner and its own sound
// once the screen has slid in. A component of the game-over screen; registers itself in its
// creation step.
class GameOverScript : public engine::Component {
  public:
    // The registered game-over handler; UnassignedInstanceError when none is live.
    static GameOverScript& Instance();

    // Set in the scene.
    engine::Handle<engine::TextLabel> scoreText;      // "Score: 120"
    engine::Handle<engine::TextLabel> highscoreText;  // "Highscore: 150"
    // Optional, set in the scene: the screen's title and the new-best banner (with a group
    // opacity, off until a game ends with a new best).
    engine::Handle<engine::TextLabel> titleText;
    engine::Handle<engine::GameObject> newBestBanner;

    // Frames from the opening of the screen to the banner: the screen's slide-in.
    static constexpr int kBannerDelayFrames = 13;
    // The score's place in the mode's ranking ("3위"), empty when it is not among the kept rows.
    engine::Handle<engine::TextLabel> rankText;

    // "3위" for rank 3; empty for 0.
    static std::string RankLabelText(int rank);

    // Ends the game in progress (no move left, time out, the L key, giving up).
    void gameOver();
    // Closes the screen on top (the pause screen), then gameOver.
    void GiveUpGame();

    // The banner's entrance: a wait for the screen to arrive, the sound, then a pop.
    static engine::Task BannerTask(engine::Handle<engine::GameObject> banner);

  protected:
    void awake() override;

  private:
    static engine::Handle<GameOverScript> instance;
    static std::uint64_t rankRequests;
};
