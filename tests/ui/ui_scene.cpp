/*
 * Builds a small UI scene in code and gives tests typed access to its parts. The constructor sets
 * up preferences, process-wide state and services, then makes a headless runner and fills its
 * scene according to the options; nothing runs until load() and step(). The accessors find objects
 * by path and throw if one is absent, so the names given in build() must match the paths used in
 * them and in the tests.
 */
#include "tests/ui/ui_scene.hpp"

#include <stdexcept>

#include "audio/audio_manager.hpp"
#include "audio/music_base.hpp"
#include "board/colored_ball_manager.hpp"
#include "engine/audio_source.hpp"
#include "engine/canvas.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "persistence/settings_manager.hpp"
#include "services/game_services_platform.hpp"
#include "services/google_play_game_services.hpp"
#include "tests/support/audio_events.hpp"
#include "tests/support/process_state.hpp"
#include "ui/buttons_controller.hpp"
#include "ui/canvas_controller.hpp"
#include "ui/dialog_window_manager.hpp"
#include "ui/dialog_window_template.hpp"

namespace ui_test {

namespace {

// Anchors on the parent's opposite corners with no size difference make the rectangle follow the
// parent's size.
engine::LayoutRect& stretchedRect(engine::GameObject& object) {
    auto& rect = object.addComponent<engine::LayoutRect>();
    rect.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.setSizeDelta({0.0f, 0.0f});
    return rect;
}

// A panel root filling the canvas with a sliding card below it.
engine::LayoutRect& addPanel(engine::GameObject& canvas, const char* name, bool active) {
    engine::GameObject& root = canvas.createChild(name);
    engine::LayoutRect& rect = stretchedRect(root);
    // card() looks this child up by the name Card. The caller gets the root's rectangle, not the
    // card's.
    engine::GameObject& card = root.createChild("Card");
    auto& cardRect = card.addComponent<engine::LayoutRect>();
    cardRect.setSizeDelta({800.0f, 700.0f});
    root.setActive(active);
    return rect;
}

// Turns a failed lookup into an exception that names what was sought, so a test asking for a part
// its options left out fails with a readable message and not on a null reference.
template <class T>
T& require(T* p, const std::string& what) {
    if (p == nullptr) {
        throw std::runtime_error("ui scene has no " + what);
    }
    return *p;
}

}  // namespace

UiScene::UiScene() : UiScene(Options{}) {}

// The raw pointers are taken before each move, because the local unique_ptr gives up its object
// there; they do not own anything. The process state is made fresh before the services are
// selected and the scene is built, so both start from it.
UiScene::UiScene(Options options) {
    auto store = std::make_unique<test_support::CountingPrefStore>();
    store_ = store.get();
    prefs_ = std::make_unique<engine::ScopedPrefs>(std::move(store));
    test_support::startProcessAfresh();
    auto services = std::make_unique<LocalGameServices>();
    services_ = services.get();
    GameServicesPlatform::Select(std::move(services));
    runner_ = std::make_unique<engine::HeadlessRunner>();
    build(options);
}

// The runner goes first, so the scene's objects are destroyed while the preferences still exist.
// Left to the members' own destruction, the scene would still be alive when the process state is
// reset, since members are destroyed only after this body.
UiScene::~UiScene() {
    runner_.reset();
    test_support::startProcessAfresh();
}

// The 441 samples are all zero; tests tell clips apart by name alone.
engine::AudioClipPtr UiScene::silentClip(std::string name) {
    return std::make_shared<engine::AudioClip>(std::move(name), 1,
                                               std::vector<std::int16_t>(441, 0));
}

void UiScene::build(const Options& options) {
    engine::Scene& s = scene();

    engine::GameObject& camera = s.createRoot("Main Camera");
    s.setMainCamera(&camera);
    if (options.music) {
        engine::GameObject& player = camera.createChild("Music");
        auto& source = player.addComponent<engine::AudioSource>();
        auto& music = player.addComponent<MusicBase>();
        music.audio_source_ = &source;
        // Order matters to code that picks a track by index: game is 0, menu is 1.
        music.music = {silentClip("game"), silentClip("menu")};
    }

    if (options.managers) {
        engine::GameObject& managers = s.createRoot("Managers");
        managers.addComponent<SettingsManager>();
        managers.addComponent<ColoredBallManager>();
        managers.addComponent<ButtonsController>();
        managers.addComponent<GooglePlayGameServices>();
        engine::GameObject& sounds = managers.createChild("Audio");
        sounds.addComponent<engine::AudioSource>();
        auto& audio = sounds.addComponent<AudioManager>();
        // Makes color0 to color5, so the digit in a clip's name is its index in the list.
        for (int c = 0; c < 6; ++c) {
            audio.soundsByColor.push_back(silentClip("color" + std::to_string(c)));
        }
        // A clip's place in the list is its index: click 0, hide 1, show 2, bomb 3, Horizontal 4.
        // A new clip put in the middle would shift those after it.
        audio.sound_by_ui = {silentClip("click"), silentClip("hide"), silentClip("show"),
                             silentClip("bomb"), silentClip("Horizontal")};
    }

    // With neither part wanted no Canvas root is made, and the accessors that look below it throw.
    if (!options.canvas && !options.dialogs) {
        return;
    }
    engine::GameObject& canvas = s.createRoot("Canvas");
    stretchedRect(canvas);
    canvas.addComponent<engine::Canvas>();
    canvas.addComponent<engine::PointerHitTester>();
    if (options.canvas) {
        auto& controller = canvas.addComponent<CanvasController>();
        controller.mainmenu_ = &addPanel(canvas, "Menu", false);
        // The one panel that starts active. It also has an opacity group, a canvas and a hit
        // tester of its own, apart from those on the root, which is why rootHitTester() names the
        // root's explicitly.
        engine::LayoutRect& game = addPanel(canvas, "Game", true);
        game.gameObject()->addComponent<engine::GroupOpacity>();
        game.gameObject()->addComponent<engine::Canvas>();
        game.gameObject()->addComponent<engine::PointerHitTester>();
        controller.gamepanel_ = &game;
        controller.settingsPanel = &addPanel(canvas, "Settings", false);
        controller.creditsPanel = &addPanel(canvas, "Credits", false);
        controller.game_pause_menu_ = &addPanel(canvas, "Pause", false);
        controller.gameovermenu_ = &addPanel(canvas, "GameOver", false);
    }
    if (options.dialogs) {
        engine::GameObject& host = canvas.createChild("Dialogs");
        stretchedRect(host);
        auto& manager = host.addComponent<DialogWindowManager>();
        engine::GameObject& dim = host.createChild("Dim");
        stretchedRect(dim);
        auto& image = dim.addComponent<engine::Image>();
        // While the dim is on it keeps taps from what lies behind it. It is not switched off here:
        // the dialog tests find it off after the first step.
        image.setBlocksTaps(true);
        manager.panel_img_ = &image;
        manager.default_dialog_template_ = makeDialogWindowTemplate();
    }
}

void UiScene::load() {
    runner_->load();
}

// Needs the canvas option, as the fade is the canvas controller's. Frames count from 0, so eleven
// steps cover frames 0 to 10.
void UiScene::startOnMenu() {
    load();
    // Frame 0 starts the fade-out; it ends on frame 10.
    step(11);
}

engine::GameObject& UiScene::object(const std::string& path) const {
    return require(runner_->scene().find(path), path);
}

engine::LayoutRect& UiScene::panel(const std::string& name) const {
    return require(object("Canvas/" + name).rect(), name + " rectangle");
}

engine::LayoutRect& UiScene::card(const std::string& name) const {
    return require(object("Canvas/" + name + "/Card").rect(), name + " card");
}

engine::GroupOpacity& UiScene::gameOpacity() const {
    return require(object("Canvas/Game").getComponent<engine::GroupOpacity>(), "game opacity");
}

engine::PointerHitTester& UiScene::rootHitTester() const {
    return require(object("Canvas").getComponent<engine::PointerHitTester>(), "root hit-tester");
}

CanvasController& UiScene::canvas() const {
    return require(object("Canvas").getComponent<CanvasController>(), "CanvasController");
}

DialogWindowManager& UiScene::dialogs() const {
    return require(object("Canvas/Dialogs").getComponent<DialogWindowManager>(), "dialog host");
}

// Without the managers option the lookup of Managers itself throws, before the component is asked
// for; settings() and audio() behave alike.
ColoredBallManager& UiScene::board() const {
    return require(object("Managers").getComponent<ColoredBallManager>(), "board controller");
}

SettingsManager& UiScene::settings() const {
    return require(object("Managers").getComponent<SettingsManager>(), "SettingsManager");
}

AudioManager& UiScene::audio() const {
    return require(object("Managers/Audio").getComponent<AudioManager>(), "AudioManager");
}

MusicBase& UiScene::music() const {
    return require(object("Main Camera/Music").getComponent<MusicBase>(), "MusicBase");
}

// One-shots are the short sounds; music started as a track is recorded under another kind and
// listed by tracksPlayed(). Events before fromFrame are left out.
std::vector<std::string> UiScene::oneShots(std::int64_t fromFrame) const {
    return test_support::clipsPlayed(runner_->audio(), engine::HeadlessAudioDevice::Kind::OneShot,
                                     fromFrame);
}

std::vector<std::string> UiScene::tracksPlayed(std::int64_t fromFrame) const {
    return test_support::clipsPlayed(runner_->audio(), engine::HeadlessAudioDevice::Kind::Play,
                                     fromFrame);
}

// Forgets the events recorded so far, so that later lists hold only what plays from here on.
void UiScene::clearAudio() {
    runner_->audio().clearEvents();
}

}  // namespace ui_test
