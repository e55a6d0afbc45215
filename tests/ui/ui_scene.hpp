#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/game_object.hpp"
#include "engine/headless_runner.hpp"
#include "engine/prefs/prefs.hpp"
#include "tests/support/counting_pref_store.hpp"

class AudioManager;
class ButtonsController;
class CanvasController;
class ColoredBallManager;
class DialogWindowManager;
class GooglePlayGameServices;
class LocalGameServices;
class MusicBase;
class SettingsManager;

namespace engine {
class AudioSource;
class GroupOpacity;
class Image;
class LayoutRect;
class PointerHitTester;
}  // namespace engine

namespace ui_test {

// A small scene with what the screens, the dialogs, the audio and the services need: the
// music player under the main camera, the managers (settings, audio, board controller, buttons,
// game services), and a root canvas with the CanvasController, the six panels (each a root with a
// sliding "Card") and the dialog host with its dimming image. Sounds are silent clips named
// after what they are ("color0".."color5", "click", "hide", "show", "bomb", "Horizontal",
// "game", "menu"), so the recorded audio events tell which was played.
//
// The process-wide state starts afresh (test_support::startProcessAfresh), on an in-memory store of
// its own that counts saves. Sign-in goes through a LocalGameServices whose mode a test sets before
// loading.
class UiScene {
  public:
    struct Options {
        bool canvas = true;    // the root canvas with the panels and the CanvasController
        bool dialogs = true;   // the dialog host
        bool managers = true;  // settings, audio, board controller, buttons, game services
        bool music = true;     // the music player under the main camera

        // The managers alone; the dialog host alone; the managers and the music player.
        static Options managersOnly() {
            return {.canvas = false, .dialogs = false, .music = false};
        }
        static Options dialogsOnly() {
            return {.canvas = false, .managers = false, .music = false};
        }
        static Options audioOnly() { return {.canvas = false, .dialogs = false}; }
    };

    UiScene();
    explicit UiScene(Options options);
    ~UiScene();
    UiScene(const UiScene&) = delete;
    UiScene& operator=(const UiScene&) = delete;

    engine::HeadlessRunner& run() { return *runner_; }
    engine::Scene& scene() { return runner_->scene(); }
    test_support::CountingPrefStore& store() { return *store_; }
    LocalGameServices& services() { return *services_; }

    // Loads the scene (creation steps only; no frame yet).
    void load();
    void step(int frames = 1) { runner_->step(frames); }
    std::int64_t frame() const { return runner_->frame(); }
    // Loads and runs the frames of the start-up fade, so the menu is on screen.
    void startOnMenu();

    engine::GameObject& object(const std::string& path) const;
    engine::LayoutRect& panel(const std::string& name) const;  // "Settings", "Game", ...
    engine::LayoutRect& card(const std::string& name) const;   // its sliding content
    engine::GroupOpacity& gameOpacity() const;
    engine::PointerHitTester& rootHitTester() const;

    CanvasController& canvas() const;
    DialogWindowManager& dialogs() const;
    ColoredBallManager& board() const;
    SettingsManager& settings() const;
    AudioManager& audio() const;
    MusicBase& music() const;

    // Clip names of the recorded audio events of a kind, in order, optionally only from `frame`.
    std::vector<std::string> oneShots(std::int64_t fromFrame = 0) const;
    std::vector<std::string> tracksPlayed(std::int64_t fromFrame = 0) const;
    void clearAudio();

    static engine::AudioClipPtr silentClip(std::string name);

  private:
    void build(const Options& options);

    test_support::CountingPrefStore* store_ = nullptr;
    LocalGameServices* services_ = nullptr;
    std::unique_ptr<engine::ScopedPrefs> prefs_;
    std::unique_ptr<engine::HeadlessRunner> runner_;
};

}  // namespace ui_test
