/*
 * Sets up a small headless scene in code and turns boards into rows of text and back. The
 * constructor puts memory-backed preferences in place, clears static state, then hangs the panel
 * and the managers on the runner's scene, which start() loads and steps. The accessors look
 * components up through plain pointers into that scene, so they hold only while the runner exists.
 * The grid helpers need no scene; they index [column][row] with row 0 at the bottom.
 */
#include "tests/board/local_board.hpp"

#include <stdexcept>

#include "board/ball_template.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/picture.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/prefs.hpp"
#include "pools/effect_pool_data.hpp"
#include "pools/effect_template.hpp"
#include "pools/pool_manager.hpp"
#include "scene/layer_links.hpp"

namespace board_test {

namespace {
// The position in the list is the colour number. Red rises and blue falls by 0.15 a step, so
// colour 0 is (0, 0.5, 1) and colour 5 is (0.75, 0.5, 0.25).
std::vector<engine::PicturePtr> plainSprites() {
    std::vector<engine::PicturePtr> sprites;
    for (int c = 0; c < 6; ++c) {
        sprites.push_back(engine::Picture::solid(
            4, 4, {0.15f * static_cast<float>(c), 0.5f, 1.0f - 0.15f * static_cast<float>(c), 1.0f},
            "ball" + std::to_string(c)));
    }
    return sprites;
}
}  // namespace

LocalBoard::LocalBoard() : LocalBoard(Options{}) {}

// prefs_ is declared before runner_, so the preferences are in place before the runner is built
// and outlive it on destruction.
LocalBoard::LocalBoard(Options options)
    : prefs_(std::make_unique<engine::ScopedPrefs>(std::make_unique<engine::MemoryPrefStore>())),
      runner_(std::make_unique<engine::HeadlessRunner>(options.aspect)) {
    // Static state outlives a LocalBoard, so without these two resets a test would start from what
    // the previous one left.
    FieldManager::resetForTests();
    PoolManager::poolkey_ = 0;
    // The board reaches the flow and the pools through the links the scene makes.
    game_scene::linkLayers();

    engine::Scene& scene = runner_->scene();
    engine::GameObject& canvas = scene.createRoot("Canvas");
    auto& canvasRect = canvas.addComponent<engine::LayoutRect>();
    canvasRect.setAnchors({0, 0}, {1, 1});
    canvasRect.setSizeDelta({0, 0});

    panel_ = &canvas.createChild("Board");
    auto& rect = panel_->addComponent<engine::LayoutRect>();
    rect.setAnchors({0.0f, options.anchorBottom}, {1.0f, options.anchorTop});
    rect.setSizeDelta({0, 0});
    panel_->addComponent<MiddlePanelManager>();

    managers_ = &scene.createRoot("Managers");
    managers_->addComponent<ColoredBallManager>();
    auto& pool = managers_->addComponent<PoolManager>();
    // The template, the effect and the parent must be set before start(), because the pool fills
    // in its first frame.
    pool.color_ = makeBallTemplate(plainSprites());
    if (options.withEffect) {
        pool.effect_templates_.push_back(makeDestroyEffectTemplate());
    }
    pool.color_parent_ = engine::Handle<engine::GameObject>(panel_);
}

LocalBoard::~LocalBoard() {
    // The scene goes first, so the field state is reset only once the components are gone.
    runner_.reset();
    FieldManager::resetForTests();
}

ColoredBallManager& LocalBoard::board() {
    return *managers_->getComponent<ColoredBallManager>();
}

MiddlePanelManager& LocalBoard::panel() {
    return *panel_->getComponent<MiddlePanelManager>();
}

PoolManager& LocalBoard::pool() {
    return *managers_->getComponent<PoolManager>();
}

void LocalBoard::start() {
    runner_->load();
    runner_->step();
}

void paintRows(BallInfoGrid& grid, const std::vector<std::string>& rows) {
    if (rows.size() > static_cast<std::size_t>(kBoardRows)) {
        throw std::invalid_argument("more than 15 rows");
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& row = rows[i];
        if (row.size() != static_cast<std::size_t>(kBoardColumns)) {
            throw std::invalid_argument("a row needs 11 cells: '" + row + "'");
        }
        // Turns the text order over: of three rows, i = 0 lands on y = 2 and i = 2 on y = 0.
        const std::size_t y = rows.size() - 1 - i;
        for (std::size_t x = 0; x < row.size(); ++x) {
            if (row[x] == '.') {
                grid[x][y].reset();
            } else if (row[x] != ' ') {
                grid[x][y] = BallInfo{row[x] - '0'};
            }
        }
    }
}

BallInfoGrid gridFromRows(const std::vector<std::string>& rows) {
    // The grid starts empty, so here a ' ' gives an empty cell just as '.' does.
    BallInfoGrid grid{};
    paintRows(grid, rows);
    return grid;
}

std::vector<std::string> rowsOf(const BallGrid& grid) {
    std::vector<std::string> rows;
    for (int y = kBoardRows - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < kBoardColumns; ++x) {
            const ColoredBall* ball =
                grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get();
            // Adding the number to '0' gives one character, so colour 3 becomes '3'.
            row += ball == nullptr ? '.' : static_cast<char>('0' + ball->colorNumber);
        }
        rows.push_back(row);
    }
    return rows;
}

BallInfoGrid noMoveBoard() {
    BallInfoGrid grid{};
    for (int x = 0; x < kBoardColumns; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            // Side neighbours differ by 1 and vertical ones by 2, and neither is 0 modulo 4. Cells
            // (0, 0), (1, 0) and (0, 1) get 0, 1 and 2.
            grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] =
                BallInfo{(x + 2 * y) % 4};
        }
    }
    return grid;
}

int ballCount(const BallGrid& grid) {
    int count = 0;
    for (const auto& column : grid) {
        for (const auto& cell : column) {
            count += cell.get() != nullptr ? 1 : 0;
        }
    }
    return count;
}

}  // namespace board_test
