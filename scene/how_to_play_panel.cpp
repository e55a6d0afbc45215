#include <algorithm>
#include <array>
#include <string>

#include "assets/palette.hpp"
#include "common/items.hpp"
#include "common/texts.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "scene/screens.hpp"
#include "scene/widgets.hpp"

// The how-to-play panel: four pages, each a small picture made from the game's own balls and
// icons above a heading and a few lines, with dots, previous and next buttons and a close button.
namespace game_scene {
namespace {

namespace palette = assets::palette;
using engine::Vec2;

constexpr Vec2 kCardSize{900.0f, 1280.0f};
constexpr Vec2 kArtSize{780.0f, 390.0f};
// One grid step is 84 + 8 = 92 units, so five columns take 452 of the picture's 780 and three rows
// 268 of its 390.
constexpr float kBall = 84.0f;
constexpr float kBallGap = 8.0f;

// A ball picture of `color` at (column, row) of a small grid whose lower-left cell is at
// `origin` (offsets from the picture's centre); -1 leaves a faint empty slot.
engine::GameObject& addGridBall(const ScreenContext& ctx, engine::GameObject& art, Vec2 origin,
                                int column, int row, int color) {
    const Vec2 at{origin.x + (kBall + kBallGap) * static_cast<float>(column),
                  origin.y + (kBall + kBallGap) * static_cast<float>(row)};
    // The name is the column digit, then the row digit, with row 0 at the bottom: Ball12 is column
    // 1, third row up. buildGroupsPage looks balls up by these names, which stay unambiguous while
    // both numbers are below 10.
    engine::GameObject& ball = addNode(art, "Ball" + std::to_string(column) + std::to_string(row),
                                       centered(at, {kBall, kBall}));
    if (color < 0) {
        addImage(ball, ctx.art.disc(), engine::Color{1.0f, 1.0f, 1.0f, 0.10f});
    } else {
        // A colour of 0 or more is used directly as an index into the ball pictures, so it must be
        // less than their number.
        addImage(ball, ctx.art.balls()[static_cast<std::size_t>(color)], engine::Color::white());
    }
    return ball;
}

// Rows listed from the top, as they are drawn.
template <std::size_t Rows, std::size_t Columns>
void addGrid(const ScreenContext& ctx, engine::GameObject& art, Vec2 origin,
             const std::array<std::array<int, Columns>, Rows>& colors) {
    for (std::size_t r = 0; r < Rows; ++r) {
        for (std::size_t c = 0; c < Columns; ++c) {
            // Turns the listed order into rows that count upwards: with three rows, r = 0 goes to
            // row 2 and r = 2 to row 0.
            addGridBall(ctx, art, origin, static_cast<int>(c), static_cast<int>(Rows - 1 - r),
                        colors[r][c]);
        }
    }
}

void addRing(const ScreenContext& ctx, engine::GameObject& ball) {
    // The negative inset lets the ring reach 10 units past the ball on each side, 104 across for a
    // ball of 84. The gap between balls is 8, so the rings of neighbours overlap by 12.
    engine::GameObject& ring = addNode(ball, "Ring", stretched(-10.0f));
    addImage(ring, ctx.art.highlightRing(), engine::Color::white());
}

engine::GameObject& addPage(const ScreenContext& ctx, engine::GameObject& pages, int index,
                            TextKey heading, TextKey body, engine::GameObject** art) {
    engine::GameObject& page = addNode(pages, "Page" + std::to_string(index + 1), stretched());
    *art = &addNode(page, "Art", topCentered(0.0f, kArtSize));
    engine::GameObject& well = addNode(**art, "Well", stretched());
    addImage(well, ctx.art.roundedRect(kArtSize, 40.0f), toEngine(palette::kBackgroundTop));
    addLabel(page, "Heading", topCentered(420.0f, {820.0f, 70.0f}), heading,
             {48.0f, palette::kTextOnPanel});
    addLabel(page, "Body", topCentered(500.0f, {820.0f, 250.0f}), body,
             {33.0f, palette::kTextMutedOnPanel});
    return page;
}

// Groups and their points: a red group of four, outlined, and what it scores.
void buildGroupsPage(const ScreenContext& ctx, engine::GameObject& pages) {
    engine::GameObject* art = nullptr;
    addPage(ctx, pages, 0, TextKey::HowToGroupsHeading, TextKey::HowToGroupsBody, &art);
    const Vec2 origin{-2.0f * (kBall + kBallGap) - 60.0f, -(kBall + kBallGap)};
    const std::array<std::array<int, 5>, 3> colors = {
        {{1, 0, 0, 3, 2}, {2, 0, 1, 1, 3}, {3, 0, 2, 3, 1}}};
    addGrid(ctx, *art, origin, colors);
    for (const char* cell : {"Ball10", "Ball11", "Ball12", "Ball22"}) {
        addRing(ctx, *art->find(cell));
    }
    addLabel(*art, "Points", centered({285.0f, 60.0f}, {200.0f, 90.0f}), "+32",
             {64.0f, palette::kGold});
}

// Falling balls and new columns: an emptied column, the columns to its left sliding right and a
// new column coming in.
void buildFallingPage(const ScreenContext& ctx, engine::GameObject& pages) {
    engine::GameObject* art = nullptr;
    addPage(ctx, pages, 1, TextKey::HowToFallingHeading, TextKey::HowToFallingBody, &art);
    const Vec2 origin{-2.0f * (kBall + kBallGap) - 40.0f, -(kBall + kBallGap)};
    const std::array<std::array<int, 5>, 3> colors = {
        {{4, 2, -1, 1, 3}, {1, 3, -1, 0, 2}, {2, 4, -1, 3, 0}}};
    addGrid(ctx, *art, origin, colors);
    for (int i = 0; i < 2; ++i) {
        engine::GameObject& arrow =
            addNode(*art, "Arrow" + std::to_string(i),
                    centered({origin.x + (kBall + kBallGap) * (0.5f + static_cast<float>(i)),
                              origin.y + (kBall + kBallGap) * 2.0f + kBall * 0.95f},
                             {52.0f, 52.0f}));
        addImage(arrow, ctx.art.icon(assets::Icon::Play), toEngine(palette::kGold));
    }
    engine::GameObject& fresh =
        addNode(*art, "New", centered({origin.x - 20.0f - kBall * 0.2f, -170.0f}, {160.0f, 40.0f}));
    addText(fresh, TextKey::HowToNewColumn, {30.0f, palette::kTextOnBackground});
}

// The items, each with its picture and name, spread over the page's picture.
void buildItemsPage(const ScreenContext& ctx, engine::GameObject& pages) {
    engine::GameObject* art = nullptr;
    addPage(ctx, pages, 2, TextKey::HowToItemsHeading, TextKey::HowToItemsBody, &art);
    const auto count = static_cast<float>(items::kItems.size());
    for (std::size_t i = 0; i < items::kItems.size(); ++i) {
        const items::ItemInfo& item = items::kItems[i];
        const float x = (static_cast<float>(i) - (count - 1.0f) / 2.0f) * 680.0f / count;
        engine::GameObject& disc = addNode(*art, item.key, centered({x, 40.0f}, {180.0f, 180.0f}));
        addImage(disc, ctx.art.disc(), toEngine(palette::kIconButton));
        engine::GameObject& icon = addNode(disc, "Icon", centered({}, {136.0f, 136.0f}));
        addImage(icon, ctx.art.icon(assets::iconNamed(item.icon)), engine::Color::white());
        addLabel(*art, std::string(item.key) + "Name", centered({x, -130.0f}, {220.0f, 60.0f}),
                 item.name, {40.0f, palette::kTextOnBackground});
    }
}

// The Time mode: the clock, the countdown and its warning colour.
void buildTimePage(const ScreenContext& ctx, engine::GameObject& pages) {
    engine::GameObject* art = nullptr;
    addPage(ctx, pages, 3, TextKey::HowToTimeHeading, TextKey::HowToTimeBody, &art);
    engine::GameObject& clock = addNode(*art, "Clock", centered({-200.0f, 0.0f}, {170.0f, 170.0f}));
    addImage(clock, ctx.art.icon(assets::Icon::Clock), toEngine(palette::kTime));
    addLabel(*art, "Time", centered({110.0f, 50.0f}, {380.0f, 90.0f}),
             texts::format(TextKey::TimeLabel, 30), {62.0f, palette::kTime});
    addLabel(*art, "Warning", centered({110.0f, -50.0f}, {380.0f, 90.0f}),
             texts::format(TextKey::TimeLabel, 5), {62.0f, palette::kTimeWarning});
}

}  // namespace

engine::GameObject& buildHowToPlayPanel(const ScreenContext& ctx, engine::GameObject& canvas) {
    engine::GameObject* card = nullptr;
    engine::GameObject& panel = addSlidingPanel(ctx, canvas, "HowToPlay", kCardSize, &card);
    // Switched to let taps through while the panel slides away, so it swallows none.
    panel.addComponent<engine::GroupOpacity>();
    addLabel(*card, "Title", topCentered(50.0f, {760.0f, 90.0f}), TextKey::HowToPlay,
             {64.0f, palette::kTextOnPanel});
    engine::GameObject& pages = addNode(*card, "Pages", topCentered(170.0f, {kArtSize.x, 830.0f}));
    buildGroupsPage(ctx, pages);
    buildFallingPage(ctx, pages);
    buildItemsPage(ctx, pages);
    buildTimePage(ctx, pages);

    constexpr int kPages = 4;
    engine::GameObject& dots =
        addNode(*card, "Dots", bottomCentered(330.0f, {kPages * 44.0f, 24.0f}));
    for (int i = 0; i < kPages; ++i) {
        engine::GameObject& dot = addNode(dots, "Dot" + std::to_string(i + 1),
                                          Place{{0.0f, 0.5f},
                                                {0.0f, 0.5f},
                                                {0.5f, 0.5f},
                                                {22.0f + 44.0f * i, 0.0f},
                                                {22.0f, 22.0f}});
        addImage(dot, ctx.art.disc(), toEngine(palette::kPanelDivider));
    }
    ButtonStyle previous = secondaryButton();
    previous.icon = assets::Icon::Back;
    Place left = bottomCentered(190.0f, {360.0f, 112.0f});
    left.position.x = -200.0f;
    addButton(ctx.art, *card, "Previous", left, TextKey::Previous, previous);
    ButtonStyle next = primaryButton();
    next.icon = assets::Icon::Play;
    Place right = left;
    right.position.x = 200.0f;
    addButton(ctx.art, *card, "Next", right, TextKey::Next, next);
    addButton(ctx.art, *card, "Close", bottomCentered(50.0f, {620.0f, 112.0f}), TextKey::Close,
              secondaryButton());
    // As tall as the canvas allows, with a margin: on a short canvas the card (and its text)
    // stays larger than the rest of the design scale would make it, so its pages read.
    scaleDesign(*card, std::min(1.0f, ctx.canvas.y * 0.94f / kCardSize.y));
    return panel;
}

}  // namespace game_scene
