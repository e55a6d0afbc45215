#pragma once

#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/handle.hpp"

namespace engine {
class TextLabel;
}

// The end of a game: hands the score to the leaderboard manager, raises the mode's best score,
// fills the game-over screen's two labels and opens that screen. A component of the game-over
// screen; registers itself in its creation step.
class GameOverScript : public engine::Component {
  public:
    // The registered game-over handler; UnassignedInstanceError when none is live.
    static GameOverScript& Instance();

    // Set in the scene.
    engine::Handle<engine::TextLabel> scoreText;      // "Score: 120"
    engine::Handle<engine::TextLabel> highscoreText;  // "Highscore: 150"
    // The score's place in the mode's ranking ("3위"), empty when it is not among the kept rows.
    engine::Handle<engine::TextLabel> rankText;

    // "3위" for rank 3; empty for 0.
    static std::string RankLabelText(int rank);

    // Ends the game in progress (no move left, time out, the L key, giving up).
    void gameOver();
    // Closes the screen on top (the pause screen), then gameOver.
    void GiveUpGame();

  protected:
    void awake() override;

  private:
    static engine::Handle<GameOverScript> instance;
    static std::uint64_t rankRequests;
};
