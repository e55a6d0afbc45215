/*
 * Attaches the managers and screen controllers to a scene whose objects are already laid out, and
 * fills their fields with pointers to those objects. Objects are found by the path constants of
 * scene_paths.hpp, and the lookup helpers throw when a required object or component is absent, so
 * layout and wiring must agree on paths. wireGame runs the steps in an order that matters, because
 * later steps look up components that earlier ones added. Once wired, control flows from a button
 * or toggle through a small handler to a manager, found through its single instance, a handle or
 * the scene. Sound effects come separately: loadSounds needs the audio manager that wireGame
 * creates and fills it when the effects are ready.
 */
#include "scene/wiring.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <string>

#include "assets/palette.hpp"
#include "audio/audio_manager.hpp"
#include "audio/button_sound.hpp"
#include "audio/music_base.hpp"
#include "audio/toggle_sound.hpp"
#include "board/ball_template.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "board/score_popups.hpp"
#include "common/items.hpp"
#include "common/modes.hpp"
#include "common/texts.hpp"
#include "engine/audio_source.hpp"
#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/text_label.hpp"
#include "engine/toggle.hpp"
#include "flow/best_score_aside.hpp"
#include "flow/boost_item.hpp"
#include "flow/continue_menu.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/game_over_script.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "flow/score_text.hpp"
#include "persistence/settings_manager.hpp"
#include "pools/effect_template.hpp"
#include "pools/pool_manager.hpp"
#include "scene/layer_links.hpp"
#include "scene/layout.hpp"
#include "scene/music_loader.hpp"
#include "scene/scene_paths.hpp"
#include "services/ad_interstitial.hpp"
#include "services/ad_rewarded_video.hpp"
#include "services/game_services_platform.hpp"
#include "services/google_play_game_services.hpp"
#include "services/house_ad_card.hpp"
#include "services/leaderboard_manager.hpp"
#include "services/ranking_list_controller.hpp"
#include "services/video_ads.hpp"
#include "ui/board_preview.hpp"
#include "ui/buttons_controller.hpp"
#include "ui/canvas_controller.hpp"
#include "ui/dialog_window_manager.hpp"
#include "ui/dialog_window_template.hpp"
#include "ui/how_to_play.hpp"
#include "ui/keyboard_cursor.hpp"
#include "ui/leaderboard_screen.hpp"
#include "ui/localized_text.hpp"
#include "ui/online_settings.hpp"
#include "ui/save_failure_notice.hpp"

namespace game_scene {
namespace {

namespace paths = game_scene::paths;

// The scene's objects by path; a missing one is a fault of the layout, found when the scene is
// built rather than when a player taps.
engine::GameObject& at(engine::Scene& scene, std::string_view path) {
    engine::GameObject* object = scene.find(path);
    if (object == nullptr) {
        // The view is copied into a std::string because it is joined to the text before it; the
        // message carries the whole path, so a mistyped constant can be traced from the exception
        // alone.
        throw std::logic_error("game scene: no object at " + std::string(path));
    }
    return *object;
}

// Both failures throw, a missing object in at and a missing component here, so the result always
// refers to an existing component. Callers rely on this when they store its address in a manager's
// field without a null check.
template <class T>
T& component(engine::Scene& scene, std::string_view path) {
    T* found = at(scene, path).getComponent<T>();
    if (found == nullptr) {
        throw std::logic_error("game scene: the object at " + std::string(path) +
                               " lacks a component it needs");
    }
    return *found;
}

// Connects a button to an operation. The operation finds its manager when the button is
// clicked, as every manager is reached through its single instance.
void onClick(engine::Scene& scene, std::string_view path, std::function<void()> action) {
    // The path is resolved now, while the action runs at the click. A wrong path therefore throws
    // during wiring, but anything the action itself looks up is not checked until then.
    component<engine::Button>(scene, path).onClick().add(std::move(action));
}

// Must run after placeScreenManagers, which puts the MiddlePanelManager on the board, and after
// placeItems, which puts a BoostItem on each item button. Both are fetched here with component,
// which would throw if either step came later.
void placeManagers(engine::Scene& scene, const SceneArt& art) {
    engine::GameObject& managers = scene.createRoot(std::string(paths::kManagers));
    // Creation-step registrations first, then the ones that register in their start steps.
    managers.addComponent<ButtonsController>();
    auto& gameMode = managers.addComponent<GameModeManager>();
    managers.addComponent<SettingsManager>();
    auto& pool = managers.addComponent<PoolManager>();
    auto& board = managers.addComponent<ColoredBallManager>();
    managers.addComponent<ADInterstitial>();
    managers.addComponent<ADRewardedVideo>();
    managers.addComponent<VideoAds>();
    auto& leaderboards = managers.addComponent<LeaderboardManager>();
    // This is the ranking list inside the pause panel. The full leaderboard screen has a list of
    // its own, set in placeLeaderboardScreen.
    leaderboards.ranking_controller_ =
        &component<RankingListController>(scene, paths::kPauseRanking);
    leaderboards.sourceText_ = &component<engine::TextLabel>(scene, paths::kPauseRankingTitle);
    managers.addComponent<GooglePlayGameServices>();
    managers.addComponent<FirstStartGuide>();

    auto& cursor = managers.addComponent<KeyboardCursor>();
    // The keyboard cursor and the board preview get the same board and panel, and the preview also
    // gets the cursor, so both refer to one set of cells. Changing one of these links means
    // changing the other.
    cursor.board = &board;
    cursor.panel = &component<MiddlePanelManager>(scene, paths::kBoard);
    cursor.outline = at(scene, paths::kKeyboardCursor).rect();

    // Over the board: what a tap would clear, and the points of each removal.
    auto& preview = at(scene, paths::kBoardPreview).addComponent<BoardPreview>();
    preview.board = &board;
    preview.panel = &component<MiddlePanelManager>(scene, paths::kBoard);
    preview.cursor = &cursor;
    preview.points_ = &component<engine::TextLabel>(scene, paths::kBoardPreviewPoints);
    preview.ringPicture_ = art.highlightRing();
    auto& popups = at(scene, paths::kScorePopups).addComponent<ScorePopups>();
    for (const auto& label : at(scene, paths::kScorePopups).children()) {
        // One entry is made for each child of the popup object, in child order, so the layout
        // decides how many labels there are.
        popups.labels_.emplace_back(label->getComponent<engine::TextLabel>());
    }

    // Settings: the switches sit on the settings panel; the manager stays on so the stored
    // switches apply from the first frame, before the panel was ever opened.
    auto& settings = *managers.getComponent<SettingsManager>();
    // Only the links are set here. The handlers that pass a changed switch on to SwitchSound and
    // SwitchBgm are added in connectButtons.
    settings.toggle_sound_ = &component<engine::Toggle>(scene, paths::kSoundToggle);
    settings.toggle_bgm_ = &component<engine::Toggle>(scene, paths::kMusicToggle);
    // This component sits on the settings panel, not on the managers' object. The handlers in
    // connectButtons look for it there, so moving it would leave the online controls without
    // effect.
    auto& online = at(scene, paths::kSettings).addComponent<OnlineSettings>();
    online.toggle_ = &component<engine::Toggle>(scene, paths::kOnlineToggle);
    online.status_ = &component<engine::TextLabel>(scene, paths::kOnlineStatus);
    online.deleteButton_ = &at(scene, paths::kOnlineDelete);
    online.nicknameButton_ = &at(scene, paths::kOnlineNickname);
    online.nicknameCaption_ =
        &component<engine::TextLabel>(scene, std::string(paths::kOnlineNickname) + "/Label");

    // Effects play on the audio source of the audio manager's own object.
    engine::GameObject& audio = managers.createChild("Audio");
    // The name of this child is part of a contract: loadSounds finds the AudioManager at the
    // managers' path followed by "/Audio". Renaming or moving the object makes that lookup throw.
    audio.addComponent<engine::AudioSource>();
    audio.addComponent<AudioManager>();

    // The board's balls and removal effects.
    pool.color_ = makeBallTemplate(art.balls());
    // The list holds a single template, scaled by the ratio of the actual cell size to the
    // reference cell, so effects keep their proportion to the balls. A cell twice the reference
    // size gives a factor of 2, one of half the size gives 0.5.
    pool.effect_templates_ = {makeDestroyEffectTemplate(boardLayout(scene.canvasSize()).cell /
                                                        FieldManager::kReferenceCell)};
    pool.color_parent_ = &at(scene, paths::kBoard);

    gameMode.continueGamePanel = &at(scene, paths::kContinuePanel);
    gameMode.modeText = &component<engine::TextLabel>(scene, paths::kModeLabel);
    gameMode.scrollRectContent = at(scene, paths::kModeList).rect();
    // The entries follow the order of items::kItems, the same table placeItems walks, so each
    // entry is a button that already has its BoostItem.
    for (const items::ItemInfo& item : items::kItems) {
        gameMode.items_.push_back(&component<BoostItem>(scene, paths::itemButton(item.kind)));
    }
}

// The item buttons of the game screen: the count in a badge, the advertisement mark when none
// is held, the lock mark while the other item is selected.
void placeItems(engine::Scene& scene) {
    for (const items::ItemInfo& row : items::kItems) {
        // The button's path is also the prefix for its parts: the count and the marks are children
        // reached by a suffix, while the button's own picture is the Image on the object itself.
        const std::string path = paths::itemButton(row.kind);
        engine::GameObject& object = at(scene, path);
        auto& item = object.addComponent<BoostItem>();
        item.type_ = row.kind;
        item.text_count_ = &component<engine::TextLabel>(scene, path + "/Count");
        item.image_buy_ = &component<engine::Image>(scene, path + "/Buy");
        item.img_lock_ = &component<engine::Image>(scene, path + "/Lock");
        item.img_glow_ = &component<engine::Image>(scene, path + "/Glow");
        item.img_button_ = &component<engine::Image>(scene, path);
        item.armed_tint_ = toEngine(assets::palette::kGold.withAlpha(0.55f));
        // All item buttons share this one hint object and its label, so a text written through one
        // item replaces what another has put there.
        item.hint_ = &at(scene, paths::kItemHint);
        item.hint_text_ =
            &component<engine::TextLabel>(scene, std::string(paths::kItemHint) + "/Label");
        // The handler keeps a handle instead of a reference and tests it at each click, so a click
        // that arrives when the item no longer exists does nothing.
        onClick(scene, path, [handle = engine::Handle<BoostItem>(&item)] {
            if (BoostItem* button = handle.get()) {
                button->OnClick();
            }
        });
    }
}

// This is the one step that takes the art as non-const, to hand it to the MusicTrackLoader, and it
// is why wireGame needs a mutable SceneArt too.
void placeMusic(engine::Scene& scene, SceneArt& art) {
    // Made as a root; the player moves itself under the main camera when it is created.
    engine::GameObject& music = scene.createRoot("Music");
    // The source is made before the player so that its address can be given to the player's field.
    // The loader goes on the same object, after both.
    auto& source = music.addComponent<engine::AudioSource>();
    auto& player = music.addComponent<MusicBase>();
    player.audio_source_ = &source;
    music.addComponent<MusicTrackLoader>(art);
}

// The how-to-play panel's pages and their controls.
void placeHowToPlay(engine::Scene& scene) {
    auto& guide = at(scene, paths::kHowToPlay).addComponent<HowToPlay>();
    // Pages and dots are both collected in child order, so the order in which the layout creates
    // the children becomes the order of pages_ and dots_.
    for (const auto& page : at(scene, paths::kHowToPlayPages).children()) {
        guide.pages_.emplace_back(page.get());
    }
    for (const auto& dot : at(scene, paths::kHowToPlayDots).children()) {
        guide.dots_.emplace_back(dot->getComponent<engine::Image>());
    }
    guide.previous_ = &at(scene, paths::kHowToPlayPrevious);
    guide.next_ = &at(scene, paths::kHowToPlayNext);
    guide.dotOn_ = toEngine(assets::palette::kButtonPrimary);
    guide.dotOff_ = toEngine(assets::palette::kPanelDivider);
    // One handle serves both buttons; each handler holds its own copy and checks it before turning
    // a page.
    const engine::Handle<HowToPlay> handle(&guide);
    onClick(scene, paths::kHowToPlayPrevious, [handle] {
        if (HowToPlay* g = handle.get()) {
            g->PreviousPage();
        }
    });
    onClick(scene, paths::kHowToPlayNext, [handle] {
        if (HowToPlay* g = handle.get()) {
            g->NextPage();
        }
    });
}

// The local game services' leaderboard screen: the platform opens it on a mode, its tabs switch
// between the modes.
void placeLeaderboardScreen(engine::Scene& scene) {
    auto& screen = at(scene, paths::kLeaderboard).addComponent<LeaderboardScreen>();
    screen.list_ = &component<RankingListController>(scene, paths::kLeaderboardList);
    screen.modeText_ = &component<engine::TextLabel>(scene, paths::kLeaderboardMode);
    screen.tabOn = toEngine(assets::palette::kButtonPrimary);
    screen.tabOff = toEngine(assets::palette::kButtonSecondary);
    screen.tabTextOn = toEngine(assets::palette::kTextOnButton);
    screen.tabTextOff = toEngine(assets::palette::kTextOnLightButton);
    // Both lists get their full length first because the loop below stores by mode number, not by
    // position in the loop. With three modes the numbers must be 0, 1 and 2: a 3 makes at() throw
    // std::out_of_range, and a negative number does the same, since the cast turns it into a huge
    // index.
    screen.tabImages_.resize(modes::all().size());
    screen.tabLabels_.resize(modes::all().size());
    for (const modes::ModeInfo& mode : modes::all()) {
        const std::string tab = paths::leaderboardTab(mode.number);
        const auto index = static_cast<std::size_t>(mode.number);
        screen.tabImages_.at(index) = &component<engine::Image>(scene, tab);
        screen.tabLabels_.at(index) = &component<engine::TextLabel>(scene, tab + "/Label");
    }
    // Unlike the mode tabs, these lists are not resized here and are indexed without a check, so
    // the screen must already have a slot for each path in kLeaderboardSpans. The index s is also
    // what connectButtons passes to ShowSpan, which ties the order of the paths to the meaning of
    // the slots.
    for (std::size_t s = 0; s < paths::kLeaderboardSpans.size(); ++s) {
        const std::string tab(paths::kLeaderboardSpans[s]);
        screen.spanImages_[s] = &component<engine::Image>(scene, tab);
        screen.spanLabels_[s] = &component<engine::TextLabel>(scene, tab + "/Label");
    }
    // The hook is set on the class and not on an object of this scene, so it captures nothing and
    // asks for the registered screen at each call. When none is registered, the request is
    // dropped.
    LocalGameServices::SetLeaderboardScreen([](std::int32_t mode) {
        if (LeaderboardScreen* open = LeaderboardScreen::Registered()) {
            open->Open(mode);
        }
    });
}

// Runs before the other placing steps because it adds the MiddlePanelManager that placeManagers
// looks up. The objects themselves come from the layout; this step only adds components to them
// and links their fields.
void placeScreenManagers(engine::Scene& scene, const SceneArt& art) {
    engine::GameObject& canvas = at(scene, paths::kCanvas);
    auto& panels = canvas.addComponent<CanvasController>();
    panels.mainmenu_ = at(scene, paths::kMenu).rect();
    panels.gamepanel_ = at(scene, paths::kGame).rect();
    panels.settingsPanel = at(scene, paths::kSettings).rect();
    panels.creditsPanel = at(scene, paths::kCredits).rect();
    panels.howToPlayPanel = at(scene, paths::kHowToPlay).rect();
    panels.game_pause_menu_ = at(scene, paths::kPause).rect();
    panels.gameovermenu_ = at(scene, paths::kGameOver).rect();
    panels.menuBackdrop_ = &at(scene, paths::kMenuBackdrop);
    panels.menuContent_ = &component<engine::GroupOpacity>(scene, paths::kMenuFrame);
    panels.leaderboardPanel = at(scene, paths::kLeaderboard).rect();

    auto& dialogs = at(scene, paths::kDialogs).addComponent<DialogWindowManager>();
    dialogs.panel_img_ = &component<engine::Image>(scene, paths::kDialogDim);
    DialogWindowLook look;
    look.card = art.roundedRect({kDialogCardWidth, kDialogCardHeight}, kDialogCardCorner);
    // The shadow is made with the card's own size and corner, so its outline matches the card;
    // only the blur is extra. Change the three values for both pictures together.
    look.shadow =
        art.shadow({kDialogCardWidth, kDialogCardHeight}, kDialogCardCorner, kDialogShadowBlur);
    // A corner of half the height rounds each end into a semicircle, giving a pill: a height of 80
    // would give a corner of 40.
    look.button =
        art.roundedRect({kDialogButtonWidth, kDialogButtonHeight}, kDialogButtonHeight / 2.0f);
    // The pictures above are sized by the layout's constants, whatever the canvas; the factor for
    // the actual canvas travels separately in this field.
    look.scale = designScale(scene.canvasSize());
    dialogs.default_dialog_template_ = makeDialogWindowTemplate(look);
    // Failed saves are told through the dialog host.
    at(scene, paths::kDialogs).addComponent<SaveFailureNotice>();

    // The keyboard cursor and the board preview both point at this component, so it has to exist
    // before placeManagers runs.
    at(scene, paths::kBoard).addComponent<MiddlePanelManager>();
    // The score and time keepers take the first text label of their own objects.
    at(scene, paths::kScoreLabel).addComponent<ScoreManager>();
    auto& limit = at(scene, paths::kTimeLabel).addComponent<LimitManager>();
    limit.limit_particle_ = &component<engine::ParticleEffect>(scene, paths::kTimeWarning);
    limit.warning_color_ = toEngine(assets::palette::kTimeWarning);
    limit.bonus_text_ = &component<engine::TextLabel>(scene, paths::kTimeBonus);

    auto& gameOver = at(scene, paths::kGameOver).addComponent<GameOverScript>();
    gameOver.scoreText = &component<engine::TextLabel>(scene, paths::kGameOverScore);
    gameOver.highscoreText = &component<engine::TextLabel>(scene, paths::kGameOverHighscore);
    gameOver.titleText = &component<engine::TextLabel>(scene, paths::kGameOverTitle);
    gameOver.newBestBanner = &at(scene, paths::kGameOverNewBest);
    gameOver.rankText = &component<engine::TextLabel>(scene, paths::kGameOverRank);

    placeLeaderboardScreen(scene);

    // Beside the board on a landscape screen: the mode's best score.
    if (engine::GameObject* aside = scene.find(paths::kBestAside)) {
        // The aside is looked up with find and skipped when absent, since not every layout has
        // one. When it is there, its "Frame/Best" label is required and a missing one throws.
        aside->addComponent<BestScoreAside>().best_ =
            &component<engine::TextLabel>(scene, std::string(paths::kBestAside) + "/Frame/Best");
    }

    for (const modes::ModeInfo& mode : modes::all()) {
        const std::string label = paths::bestScoreLabel(mode.number);
        // The component shares an object with the label it writes to, so one path serves for both.
        // The mode's number goes into level, which tells the otherwise identical labels apart.
        auto& best = at(scene, label).addComponent<ScoreText>();
        best.text_score_ = &component<engine::TextLabel>(scene, label);
        best.level = mode.number;
    }
    placeHowToPlay(scene);
    auto& continueMenu = at(scene, paths::kContinuePanel).addComponent<ContinueMenu>();
    continueMenu.level_sprites_ = art.modeBadges();
    continueMenu.img_ = &component<engine::Image>(scene, paths::kContinuePicture);
}

// The house advertisements: each promotes a part of the game, with a picture of its own.
void placeHouseAd(engine::Scene& scene, const SceneArt& art) {
    auto& card = at(scene, paths::kHouseAd).addComponent<HouseAdCard>();
    card.title_ = &component<engine::TextLabel>(scene, paths::kHouseAdTitle);
    card.text_ = &component<engine::TextLabel>(scene, paths::kHouseAdText);
    card.countdown_ = &component<engine::TextLabel>(scene, paths::kHouseAdCountdown);
    card.picture_ = &component<engine::Image>(scene, paths::kHouseAdPicture);
    card.close_ = &component<engine::Button>(scene, paths::kHouseAdClose);
    // The card gets the main canvas itself, the same object that carries the CanvasController.
    card.covers_ = &component<engine::Canvas>(scene, paths::kCanvas);
    // The lambda refers to art by reference, which is fine because it is called only while the
    // list below is being built and is not kept.
    const auto picture = [&art](int promo) { return art.promo(promo); };
    // Each row ties a title and a text to a picture by number, 0 to 2 in row order. When rows are
    // added or moved, the number has to go with its texts.
    card.promos_ = {
        {TextKey::PromoTimeTitle, TextKey::PromoTimeText, picture(0)},
        {TextKey::PromoBombTitle, TextKey::PromoBombText, picture(1)},
        {TextKey::PromoScoreTitle, TextKey::PromoScoreText, picture(2)},
    };
    onClick(scene, paths::kHouseAdClose, [handle = engine::Handle<HouseAdCard>(&card)] {
        if (HouseAdCard* c = handle.get()) {
            c->Close();
        }
    });
    // addClickSounds searches only below the main canvas, so this button is given its sound here.
    at(scene, paths::kHouseAdClose).addComponent<ButtonSound>();
}

// Needs the toggles and buttons of the layout in place, as each path is resolved at once. The
// managers are not touched until a handler runs, apart from the components stored on the scene's
// objects, so the order of the lines here does not matter.
void connectButtons(engine::Scene& scene) {
    using GM = GameModeManager;
    // Each mode's button starts a new game of it (as StartPushColumnEasy and its kin do).
    for (const modes::ModeInfo& mode : modes::all()) {
        // The mode's number is copied into the handler, so each button keeps its own value after
        // the loop has moved on.
        onClick(scene, paths::modeButton(mode.number),
                [number = mode.number] { GM::Instance().InitGameModeFromScratch(number); });
    }
    onClick(scene, paths::kContinueButton, [] { GM::Instance().continueGame(); });
    // Screens open and close in pairs, a toX call on one button and the matching fromX on the
    // panel's close button, so a new panel needs both.
    onClick(scene, paths::kSettingsButton, [] { CanvasController::Instance().toSettings(); });
    onClick(scene, paths::kCreditsButton, [] { CanvasController::Instance().toCredits(); });
    onClick(scene, paths::kHowToPlayButton, [] { CanvasController::Instance().toHowToPlay(); });
    onClick(scene, paths::kHowToPlayClose, [] { CanvasController::Instance().fromHowToPlay(); });
    onClick(scene, paths::kQuitButton, [] { ButtonsController::Instance().exitApplication(); });
    onClick(scene, paths::kLeaderboardButton,
            [] { ButtonsController::Instance().ShowLeaderboards(); });
    onClick(scene, paths::kRateButton, [] { ButtonsController::Instance().doOpenAppRate(); });

    onClick(scene, paths::kPauseButton, [] { GM::Instance().PauseGame(); });

    onClick(scene, paths::kSettingsClose, [] { CanvasController::Instance().fromSettings(); });
    // The handler receives the switch's new state and passes it on as it is, so it sets the sound
    // to that state and does not flip a stored one.
    component<engine::Toggle>(scene, paths::kSoundToggle).onValueChanged().add([](bool on) {
        SettingsManager::Instance().SwitchSound(on);
    });
    component<engine::Toggle>(scene, paths::kMusicToggle).onValueChanged().add([](bool on) {
        SettingsManager::Instance().SwitchBgm(on);
    });
    // The scene is captured by reference because the labels have to be renewed across all of it;
    // the handler must not be called once the scene is gone.
    onClick(scene, paths::kLanguageButton, [&scene] {
        const auto at =
            std::find(texts::kLanguages.begin(), texts::kLanguages.end(), texts::current());
        // Steps to the next language and wraps round: with languages A, B and C, A gives B and C
        // gives A. A current language that is not in the list also leads to the first one. The
        // test for the end comes first, so at + 1 is never formed from the end iterator.
        const auto next = at == texts::kLanguages.end() || at + 1 == texts::kLanguages.end()
                              ? texts::kLanguages.begin()
                              : at + 1;
        SettingsManager::Instance().SwitchLanguage(*next);
        // Relabelling comes after the switch so that it works from the new language; in the other
        // order the labels would stay one step behind.
        relabel(scene);
    });
    // OnlineSettings is fetched from the settings panel at each change. If the panel has no such
    // component the change is ignored, whereas a missing panel would make at throw.
    component<engine::Toggle>(scene, paths::kOnlineToggle).onValueChanged().add([&scene](bool on) {
        if (auto* online = at(scene, paths::kSettings).getComponent<OnlineSettings>()) {
            online->SwitchOnline(on);
        }
    });
    onClick(scene, paths::kOnlineNickname, [&scene] {
        if (auto* online = at(scene, paths::kSettings).getComponent<OnlineSettings>()) {
            online->NicknameButton();
        }
    });
    onClick(scene, paths::kOnlineDelete, [&scene] {
        if (auto* online = at(scene, paths::kSettings).getComponent<OnlineSettings>()) {
            online->AskToDelete();
        }
    });
    onClick(scene, paths::kCreditsClose, [] { CanvasController::Instance().fromCredits(); });

    onClick(scene, paths::kPauseResume, [] { CanvasController::Instance().fromGamePause(); });
    // Restart on the pause panel and on the game-over panel call the same operation, so a change
    // to restartGame affects both.
    onClick(scene, paths::kPauseRestart, [] { GM::Instance().restartGame(); });
    // Giving up goes to the game-over script, while leaving goes to SaveToExitGame on the mode
    // manager; the two buttons are not interchangeable.
    onClick(scene, paths::kPauseGiveUp, [] { GameOverScript::Instance().GiveUpGame(); });
    onClick(scene, paths::kPauseLeave, [] { GM::Instance().SaveToExitGame(); });

    // This button goes through ButtonsController, unlike the continue button connected above,
    // which calls continueGame on the mode manager directly.
    onClick(scene, paths::kGameOverContinue, [] { ButtonsController::Instance().ContinueGame(); });
    onClick(scene, paths::kGameOverRestart, [] { GM::Instance().restartGame(); });
    onClick(scene, paths::kGameOverMenu, [] { GM::Instance().endGame(); });

    for (const modes::ModeInfo& mode : modes::all()) {
        // The number passed to ShowMode is the same one that picks the tab's slot in tabImages_
        // and tabLabels_, so the tab tapped and the mode shown stay in step.
        onClick(scene, paths::leaderboardTab(mode.number), [number = mode.number] {
            if (LeaderboardScreen* screen = LeaderboardScreen::Registered()) {
                screen->ShowMode(number);
            }
        });
    }
    for (std::size_t s = 0; s < paths::kLeaderboardSpans.size(); ++s) {
        // s is captured by value; a reference would be left pointing at a loop counter that no
        // longer exists when the button is clicked.
        onClick(scene, paths::kLeaderboardSpans[s], [s] {
            if (LeaderboardScreen* screen = LeaderboardScreen::Registered()) {
                screen->ShowSpan(s);
            }
        });
    }
    onClick(scene, paths::kLeaderboardClose, [] {
        if (LeaderboardScreen* screen = LeaderboardScreen::Registered()) {
            screen->Close();
        }
    });
}

// Every button and switch of the interface clicks.
void addClickSounds(engine::Scene& scene) {
    // The search happens once, so it covers the buttons and toggles present at this moment. A
    // button created later below the canvas needs its own ButtonSound.
    engine::GameObject& canvas = at(scene, paths::kCanvas);
    for (engine::Button* button : canvas.getComponentsInChildren<engine::Button>()) {
        button->gameObject()->addComponent<ButtonSound>();
    }
    for (engine::Toggle* toggle : canvas.getComponentsInChildren<engine::Toggle>()) {
        toggle->gameObject()->addComponent<ToggleSound>();
    }
}

}  // namespace

// Call after wireGame, which creates the "Audio" child and its AudioManager; before that the
// lookup throws.
void loadSounds(engine::Scene& scene, const SceneArt& art) {
    auto& manager = component<AudioManager>(scene, std::string(paths::kManagers) + "/Audio");
    // The effects may be ready only after this function has returned, so the callback holds a
    // handle. If the manager is gone by then, the finished sounds are dropped.
    art.requestEffects(scene.runtime().assets(), [handle = engine::Handle<AudioManager>(&manager)](
                                                     const SceneArt::Effects& made) {
        AudioManager* audio = handle.get();
        if (audio == nullptr) {
            return;
        }
        audio->soundsByColor = made.colors;
        // The colour sounds replace the whole list, but these slots are filled one by one up to
        // the shorter length. With 5 slots and 3 sounds, slots 0 to 2 are set and 3 and 4 keep
        // what they had; with more sounds than slots the rest are ignored. The feedback sounds
        // below follow the same rule, and in both the position decides which slot a sound gets.
        for (std::size_t i = 0; i < audio->sound_by_ui.size() && i < made.ui.size(); ++i) {
            audio->sound_by_ui[i] = made.ui[i];
        }
        for (std::size_t i = 0; i < audio->feedback_sounds_.size() && i < made.feedback.size();
             ++i) {
            audio->feedback_sounds_[i] = made.feedback[i];
        }
    });
}

// The order is a requirement: placeManagers needs the board panel from placeScreenManagers and the
// item components from placeItems. Calling this twice on one scene would add the components and
// handlers a second time.
void wireGame(engine::Scene& scene, SceneArt& art) {
    linkLayers();
    placeScreenManagers(scene, art);
    placeItems(scene);
    placeManagers(scene, art);
    placeMusic(scene, art);
    placeHouseAd(scene, art);
    connectButtons(scene);
    addClickSounds(scene);
}

}  // namespace game_scene
