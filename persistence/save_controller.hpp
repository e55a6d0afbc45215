#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/single_instance.hpp"
#include "persistence/save_info.hpp"

// The saved game: a game of Easy, Normal or Hard that the player leaves, or that is in progress
// when the application quits, is stored under "SaveData" as Base64 text of its binary stream
// and offered on the menu at the next start. Time games are never saved; there is at most one
// saved game. A plain object made on first use.
class SaveController {
  public:
    using SaveInfo = ::SaveInfo;

    // The single controller, made on first use.
    static SaveController& getInstance();
    // Tests only: the next getInstance() makes a fresh controller holding no saved game. A
    // reference taken before is not valid afterwards.
    static void resetForTests();

    // The saved game held in memory, or nullptr.
    const SaveInfo* SaveInfoClass() const { return save_data_.get(); }
    void SaveInfoClass(std::unique_ptr<SaveInfo> info) { save_data_ = std::move(info); }
    // The saved game's record so far (see records/FORMAT.md), stored beside it under
    // "SaveRecord"; empty when the game was saved without one (an older build).
    const std::vector<std::uint8_t>& SaveRecord() const { return save_record_; }
    bool HaveContinueGame() const { return have_continue_game_data_; }
    void HaveContinueGame(bool have) { have_continue_game_data_ = have; }

    // Reads the stored saved game into memory (once, at start-up). A value that does not decode
    // counts as no saved game.
    void loadGame();
    // Deletes any earlier saved game, then saves the game in progress unless it is a Time game.
    void SaveGame();
    // Deletes the saved game from memory and from the store, and saves the store.
    void reset();
    // The colours of a grid of balls (the board's handles, indexed [column][row]); cells
    // without a live ball stay empty.
    template <class Grid>
    static BallInfoGrid generateBallInfo(const Grid& coloredBalls) {
        BallInfoGrid infos{};
        for (std::size_t x = 0; x < coloredBalls.size(); ++x) {
            for (std::size_t y = 0; y < coloredBalls[x].size(); ++y) {
                if (const auto* ball = coloredBalls[x][y].get()) {
                    infos[x][y] = ball->BallInfo();
                }
            }
        }
        return infos;
    }

  private:
    std::unique_ptr<SaveInfo> save_data_;
    std::vector<std::uint8_t> save_record_;
    bool have_continue_game_data_ = false;

    static single_instance::Plain<SaveController> instance;
};
