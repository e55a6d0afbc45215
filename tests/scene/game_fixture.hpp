#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/headless_runner.hpp"
#include "engine/input.hpp"
#include "engine/prefs/pref_store.hpp"
#include "scene/art.hpp"

class ColoredBall;
enum class GameMode : std::int32_t;

namespace engine {
class GameObject;
class ScopedPrefs;
}  // namespace engine

namespace game_test {

struct GameFixtureOptions {
    // Canvas width / height: 9/16, 3/4, 9/19.5, 1 ...
    float aspect = 9.0f / 16.0f;
    // Seeds the engine's random numbers (the colours of new balls).
    std::uint64_t seed = 1;
    // The store the game reads and writes. Not owned, so a test can "restart the program" with a
    // second fixture on the same store; null gives the fixture a fresh in-memory store of its own.
    engine::PrefStore* store = nullptr;
    // The pictures and sounds: Quick for tests, Full where they are drawn (benchmarks).
    game_scene::ArtDetail art = game_scene::ArtDetail::Quick;
    // Art of the test's own instead of the process' (a test with another mode table needs art
    // made for it); it must outlive the fixture.
    game_scene::SceneArt* artInstance = nullptr;
    // The very first start of the game, when the how-to-play panel opens by itself. Off: the
    // store already says it has been shown, as for a player who has played before.
    bool firstStart = false;
    // House advertisements, as the program has by default; otherwise no advertisement is ever
    // ready (a test may select a network of its own after constructing the fixture).
    bool houseAds = false;
};

// The real game scene in a headless frame loop (fixed 1/30 s frames), with helpers to play it.
// Constructing a fixture starts the process-wide single instances afresh (board geometry, best
// scores, screen stack, saved game), as a new process would; only one fixture may exist at a time.
//
//   game_test::GameFixture game;
//   game.start();                            // menu on screen
//   game.startMode(GameMode::GameMode_Easy); // board landed, taps accepted
//   game.tapBall(3, 0);
class GameFixture {
  public:
    explicit GameFixture(GameFixtureOptions options = {});
    ~GameFixture();
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    engine::HeadlessRunner& runner() { return *runner_; }
    engine::Scene& scene() { return runner_->scene(); }
    engine::HeadlessAudioDevice& audio() { return runner_->audio(); }
    engine::HeadlessApplication& application() { return runner_->application(); }
    // The store the game uses (the one given in the options, or the fixture's own).
    engine::PrefStore& store() { return *store_; }

    // Loads the scene and runs frames until the start-up fade has ended on the menu.
    void start();
    // Quits as the program does (every component is told, then the store is saved) and tears
    // the scene down. The fixture runs no more frames afterwards.
    void quit();
    // Loads the scene without running a frame (for tests of the first frames).
    void load();
    void step(int frames = 1);
    std::int64_t frame() const { return runner_->frame(); }
    // Runs frames until `done` holds (checked before each frame); false when it still does not
    // hold after `maxFrames` frames.
    template <class F>
    bool stepUntil(F&& done, int maxFrames = 300) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) {
                return true;
            }
            step();
        }
        return done();
    }

    // The object at `path` (see scene/scene_paths.hpp), or nullptr.
    engine::GameObject* find(std::string_view path) const;
    // The object at `path`; throws std::runtime_error naming the path when there is none.
    engine::GameObject& get(std::string_view path) const;
    // Whether the object exists and is active in the hierarchy.
    bool shown(std::string_view path) const;
    // The text of the first text label at or below `path`; throws when there is none.
    std::string label(std::string_view path) const;

    // Taps the centre of the object at `path` in the next frame and runs that frame. Throws when
    // the object is missing or not shown. Whether the tap reached a widget is the scene's matter.
    void tap(std::string_view path);
    // Presses a key in the next frame and runs that frame.
    void press(engine::Key key);

    // The ball the board's grid holds at (column, row), or nullptr.
    ColoredBall* ballAt(int column, int row) const;
    // Taps where the ball at (column, row) is drawn and runs that frame; false when the cell is
    // empty.
    bool tapBall(int column, int row);
    // Runs frames until the board accepts taps again: touch counter 0, nothing falling or
    // sliding, every ball of the grid in place and tappable. False when that takes longer than
    // `maxFrames`.
    bool waitUntilBoardIdle(int maxFrames = 120);
    // What is wrong with a board at rest, one line per fault: a ball of the grid that is not
    // drawn on its own cell, cannot be tapped or names another cell; a ball drawn on the board
    // (switched on, its picture shown, not vanishing) that the grid does not hold. Empty when
    // the board is sound.
    std::vector<std::string> boardFaults() const;
    // The cells of the first group of two or more same-coloured balls, scanning columns from
    // the left and rows from the bottom; empty when none is left.
    std::vector<std::pair<int, int>> findGroup() const;

    // Taps the menu's button of `mode` and waits until the new board has landed.
    void startMode(GameMode mode);

    // Frames of the start-up fade to the menu.
    static constexpr int kFadeFrames = 10;

  private:
    GameFixtureOptions options_;
    std::unique_ptr<engine::PrefStore> ownStore_;
    engine::PrefStore* store_ = nullptr;
    std::unique_ptr<engine::ScopedPrefs> scopedPrefs_;
    std::unique_ptr<engine::HeadlessRunner> runner_;
    bool loaded_ = false;
};

}  // namespace game_test
