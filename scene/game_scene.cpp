#include "scene/game_scene.hpp"

#include "assets/pcm.hpp"
#include "common/texts.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "persistence/settings_manager.hpp"
#include "scene/layout.hpp"
#include "scene/screens.hpp"
#include "scene/widgets.hpp"
#include "scene/wiring.hpp"

namespace game_scene {

std::uint64_t buildGameScene(engine::Scene& scene, const GameSceneOptions& options) {
    SceneArt& art = options.artInstance != nullptr ? *options.artInstance
                                                   : sceneArt(options.art, options.pixelsPerUnit);
    art.setPixelsPerUnit(options.pixelsPerUnit);
    if (options.soundCache) {
        art.setSoundCache(engine::ClipCache(*options.soundCache, assets::soundVersion()));
    }
    const ScreenContext ctx{art, scene.canvasSize(), designScale(scene.canvasSize())};
    // The language chosen in the settings, if any; otherwise the one the program started in
    // (the system's).
    if (const std::optional<texts::Language> chosen = SettingsManager::StoredLanguage()) {
        texts::setCurrent(*chosen);
    }

    engine::GameObject& camera = scene.createRoot("Main Camera");
    scene.setMainCamera(&camera);

    // The root canvas: every panel, drawn in this order (later ones on top).
    engine::GameObject& canvas = addRootCanvas(scene, "Canvas");
    buildMenuBackdrop(ctx, canvas);
    engine::GameObject& menu = buildMenu(ctx, canvas);
    buildGamePanel(ctx, canvas);
    buildSettingsPanel(ctx, canvas);
    buildCreditsPanel(ctx, canvas);
    buildHowToPlayPanel(ctx, canvas);
    buildPausePanel(ctx, canvas);
    buildGameOverPanel(ctx, canvas);
    buildLeaderboardPanel(ctx, canvas);
    buildDialogHost(ctx, canvas);
    buildKeyboardCursor(ctx, canvas);
    buildHouseAdCard(ctx, scene);

    wireGame(scene, art);
    scene.setMinimumFontSize(kMinimumTextPixels / options.pixelsPerUnit);
    // The first screen is the menu: its pictures are made now, everything else after, then
    // the sound effects (the music follows from the music loader's start).
    engine::AssetQueue& queue = scene.runtime().assets();
    if (options.queueFirstScreen) {
        art.queueShownBy(menu, queue);
    } else {
        art.makeShownBy(menu);
    }
    const std::uint64_t firstScreen = queue.submitted();
    art.queueRest(queue);
    loadSounds(scene, art);
    return firstScreen;
}

}  // namespace game_scene
