/*
 * Builds the real game scene on a headless runner and lets a test drive it by frames, taps and
 * keys, then read back what the scene shows. The constructor installs the preferences before it
 * builds the scene, and the destructor takes the two down in reverse. Actions such as tap, press
 * and tapBall queue input and then step one frame, so their effect can be checked as soon as they
 * return. Board queries read the grid of the ColoredBallManager singleton through ballAt, so they
 * describe the live board and not a copy.
 */
#include "tests/scene/game_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/random.hpp"
#include "engine/text_label.hpp"
#include "persistence/guarded_prefs.hpp"
#include "scene/game_scene.hpp"
#include "scene/scene_paths.hpp"
#include "services/advertising_package.hpp"
#include "services/house_ad_network.hpp"
#include "services/video_ad_sdk.hpp"
#include "tests/support/forwarding_pref_store.hpp"
#include "tests/support/process_state.hpp"
#include "ui/how_to_play.hpp"

namespace game_test {
namespace {

// Tappable and drawn on its own cell (animations end on the cell's position rounded down, so
// within a unit of it).
bool inPlace(const ColoredBall& ball) {
    if (!ball.touchable_ || ball.beingTranslated || ball.beingColumnTranslated ||
        ball.rect() == nullptr) {
        return false;
    }
    const engine::Vec2 cell =
        FieldManager::Instance().Positions()[static_cast<std::size_t>(ball.currentX)]
                                            [static_cast<std::size_t>(ball.currentY)];
    const engine::Vec2 at = ball.rect()->anchoredPosition();
    // Strictly less than one unit on each axis: for a cell at x 10.5, a ball at rest on 10 passes,
    // while one at 9.5 is still off its place.
    return std::abs(at.x - cell.x) < 1.0f && std::abs(at.y - cell.y) < 1.0f;
}

}  // namespace

GameFixture::GameFixture(GameFixtureOptions options) : options_(options) {
    test_support::startProcessAfresh();
    if (options_.houseAds) {
        AdvertisingPackage::Select(std::make_unique<HouseAdNetwork>());
        VideoAdSdk::SetSupported(true);
    }
    // Seeded before the scene is built, so that random draws made while building it already follow
    // from the seed.
    engine::Random::seed(options_.seed);
    std::unique_ptr<engine::PrefStore> installed;
    // A store passed in stays the test's own: only a forwarding wrapper is handed over, so the
    // store must outlive this fixture and can serve a second one, as a restart of the game would
    // need. Without one, a fresh memory store is used, and store_ keeps a plain pointer to it,
    // taken before the move gives its ownership away.
    if (options_.store != nullptr) {
        store_ = options_.store;
        installed = std::make_unique<test_support::ForwardingPrefStore>(*options_.store);
    } else {
        installed = std::make_unique<engine::MemoryPrefStore>();
        store_ = installed.get();
    }
    scopedPrefs_ = std::make_unique<engine::ScopedPrefs>(std::move(installed));
    // Needs the preferences installed above, and must come before the scene runs. With firstStart
    // set the key is left as the store has it, so a store that already went through a first start
    // does not show the guide again.
    if (!options_.firstStart) {
        GuardedPrefs::SetInt(FirstStartGuide::kShownKey, 1);
    }
    runner_ = std::make_unique<engine::HeadlessRunner>(options_.aspect);
    game_scene::GameSceneOptions scene{options_.art};
    scene.artInstance = options_.artInstance;
    game_scene::buildGameScene(runner_->scene(), scene);
}

// The runner goes first because the scene lives in it: its objects are torn down while the
// preferences they may still use are installed.
GameFixture::~GameFixture() {
    runner_.reset();
    scopedPrefs_.reset();
    test_support::startProcessAfresh();
}

void GameFixture::load() {
    if (!loaded_) {
        runner_->load();
        loaded_ = true;
    }
}

void GameFixture::start() {
    load();
    // The fade runs in frames 0 to 9 and switches the menu on in frame 10.
    runner_->runUntilFrame(kFadeFrames);
}

// Saves after the runner has quit, so that values written during the shutdown are saved too.
void GameFixture::quit() {
    runner_->quit();
    engine::prefs().save();
}

// Loads the scene on first use, so a test may step without calling start; loaded_ keeps later
// calls from loading it again.
void GameFixture::step(int frames) {
    load();
    runner_->step(frames);
}

engine::GameObject* GameFixture::find(std::string_view path) const {
    return runner_->scene().find(path);
}

engine::GameObject& GameFixture::get(std::string_view path) const {
    engine::GameObject* object = find(path);
    if (object == nullptr) {
        throw std::runtime_error("no object at " + std::string(path));
    }
    return *object;
}

bool GameFixture::shown(std::string_view path) const {
    const engine::GameObject* object = find(path);
    return object != nullptr && object->activeInHierarchy();
}

// Throws when there is no label, so that a wrong path cannot pass for a label with empty text.
std::string GameFixture::label(std::string_view path) const {
    const auto* text = get(path).getComponentInChildren<engine::TextLabel>();
    if (text == nullptr) {
        throw std::runtime_error("no text label at " + std::string(path));
    }
    return text->text();
}

void GameFixture::tap(std::string_view path) {
    if (!shown(path) || !runner_->tap(path)) {
        throw std::runtime_error("cannot tap " + std::string(path) + ": not shown");
    }
    step();
}

void GameFixture::press(engine::Key key) {
    runner_->key(key);
    step();
}

// Null means no grid yet, a cell off the board or an empty cell. The range is tested before the
// casts, since -1 would turn into a huge index; findGroup relies on this when it asks for
// neighbours beyond the edge.
ColoredBall* GameFixture::ballAt(int column, int row) const {
    const BallGrid* grid = ColoredBallManager::Instance().CurrentBalls();
    if (grid == nullptr || column < 0 || column >= kBoardColumns || row < 0 || row >= kBoardRows) {
        return nullptr;
    }
    return (*grid)[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)].get();
}

// True says only that a ball was there to tap, not that the tap removed anything.
bool GameFixture::tapBall(int column, int row) {
    ColoredBall* ball = ballAt(column, row);
    if (ball == nullptr || ball->rect() == nullptr) {
        return false;
    }
    runner_->tap(ball->rect()->worldRect().center());
    step();
    return true;
}

// Idle needs both the manager's own state to be at rest and every ball in the grid to be on its
// cell. Empty cells are passed over, so a partly cleared board can be idle.
bool GameFixture::waitUntilBoardIdle(int maxFrames) {
    return stepUntil(
        [this] {
            const ColoredBallManager& board = ColoredBallManager::Instance();
            if (board.Touchable() != 0 || board.BallFalling() || board.CurrentBalls() == nullptr) {
                return false;
            }
            for (int x = 0; x < kBoardColumns; ++x) {
                for (int y = 0; y < kBoardRows; ++y) {
                    const ColoredBall* ball = ballAt(x, y);
                    if (ball != nullptr && !inPlace(*ball)) {
                        return false;
                    }
                }
            }
            return true;
        },
        maxFrames);
}

std::vector<std::string> GameFixture::boardFaults() const {
    std::vector<std::string> faults;
    auto where = [](int x, int y) {
        std::string text = "(";
        text += std::to_string(x);
        text += ", ";
        text += std::to_string(y);
        text += ")";
        return text;
    };
    std::vector<const ColoredBall*> inGrid;
    for (int x = 0; x < kBoardColumns; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            const ColoredBall* ball = ballAt(x, y);
            if (ball == nullptr) {
                continue;
            }
            inGrid.push_back(ball);
            // The position is compared first, so inPlace runs only with indices known to be on the
            // board. A ball stored at column 2, row 3 with currentY 4 is reported as "the ball at
            // (2, 3) thinks it is at (2, 4)".
            if (ball->currentX != x || ball->currentY != y) {
                faults.push_back("the ball at " + where(x, y) + " thinks it is at " +
                                 where(ball->currentX, ball->currentY));
            } else if (!inPlace(*ball)) {
                faults.push_back("the ball at " + where(x, y) + " is not at rest on its cell");
            }
            if (!ball->gameObject()->activeInHierarchy()) {
                faults.push_back("the ball at " + where(x, y) + " is switched off");
            }
        }
    }
    const engine::GameObject* board = find(game_scene::paths::kBoard);
    if (board == nullptr) {
        return faults;
    }
    for (const ColoredBall* ball : board->getComponentsInChildren<ColoredBall>()) {
        const engine::Image* image = ball->image_color_.get();
        // A ball leaves the grid before its vanishing animation ends, so one still vanishing is
        // not counted as left behind.
        const bool shown = ball->gameObject()->activeInHierarchy() && image != nullptr &&
                           image->isActiveAndEnabled() && !ball->vanishing_.running();
        if (shown && std::find(inGrid.begin(), inGrid.end(), ball) == inGrid.end()) {
            const engine::Vec2 at = ball->rect()->anchoredPosition();
            faults.push_back("a ball not in the grid is drawn at " +
                             where(static_cast<int>(at.x), static_cast<int>(at.y)));
        }
    }
    return faults;
}

std::vector<std::pair<int, int>> GameFixture::findGroup() const {
    for (int x = 0; x < kBoardColumns; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            const ColoredBall* start = ballAt(x, y);
            if (start == nullptr) {
                continue;
            }
            // Flood the same-coloured neighbours along the sides.
            std::vector<std::pair<int, int>> group{{x, y}};
            // The list is also the queue: it grows while it is walked, so the loop goes by index
            // and copies each cell, as push_back may move the elements. With equal colours at (0,
            // 0), (0, 1) and (1, 1), the first pass adds (0, 1), the second (1, 1), the third
            // nothing, and the loop ends with three cells.
            for (std::size_t i = 0; i < group.size(); ++i) {
                const auto [cx, cy] = group[i];
                const std::pair<int, int> around[] = {
                    {cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
                for (const auto& cell : around) {
                    const ColoredBall* next = ballAt(cell.first, cell.second);
                    if (next != nullptr && next->colorNumber == start->colorNumber &&
                        std::find(group.begin(), group.end(), cell) == group.end()) {
                        group.push_back(cell);
                    }
                }
            }
            // The first group in column order is returned, with its starting cell in front; an
            // empty result means no two equal balls touch.
            if (group.size() >= 2) {
                return group;
            }
        }
    }
    return {};
}

// Returns only once the new board is at rest, so a test can tap balls straight away.
void GameFixture::startMode(GameMode mode) {
    tap(game_scene::paths::modeButton(static_cast<std::int32_t>(mode)));
    if (!waitUntilBoardIdle()) {
        throw std::runtime_error("the new board did not land");
    }
}

}  // namespace game_test
