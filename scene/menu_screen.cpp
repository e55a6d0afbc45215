/*
 * Builds the main menu and a separate backdrop as trees of nodes laid out in design units.
 * buildMenu measures how much taller than 1920 the frame is, passes shares of that surplus to the
 * part builders as offsets, and scales the finished frame by ctx.scale. The builders share nothing
 * but ctx and the frame, yet their vertical positions depend on one another, so moving one part
 * means checking its neighbours. Taps and scores are not handled here; callers get back the root
 * of the tree.
 */
#include <array>
#include <span>
#include <string>

#include "assets/palette.hpp"
#include "common/modes.hpp"
#include "common/texts.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/layout_rect.hpp"
#include "scene/screens.hpp"
#include "scene/widgets.hpp"

namespace game_scene {
namespace {

namespace palette = assets::palette;
using engine::Vec2;

// Returned by value, so a caller can set an icon or another text size on its own copy;
// buildHowToPlayButton lowers the 42 units to 38.
ButtonStyle ghostButton() {
    ButtonStyle style{palette::kIconButton, palette::kTextOnBackground};
    style.textSize = 42.0f;
    return style;
}

// `shift` moves title, balls and subtitle down together. At shift 0 the subtitle ends at 392 + 60
// = 452, 28 units above the continue panel.
void buildTitle(const ScreenContext& ctx, engine::GameObject& frame, float shift) {
    addLabel(frame, "Title", topCentered(100.0f + shift, {1000.0f, 190.0f}), TextKey::GameTitle,
             {150.0f, palette::kTextOnBackground});
    engine::GameObject& row =
        addNode(frame, "Balls", topCentered(300.0f + shift, {6 * 80.0f, 68.0f}));
    // Each ball sits in the middle of an 80-unit slot: centres at 40, 120 and so on up to 440 in a
    // row 480 wide, which leaves 12 units between balls of 68.
    for (int c = 0; c < 6; ++c) {
        engine::GameObject& ball = addNode(row, "Ball" + std::to_string(c),
                                           Place{{0.0f, 0.5f},
                                                 {0.0f, 0.5f},
                                                 {0.5f, 0.5f},
                                                 {40.0f + 80.0f * c, 0.0f},
                                                 {68.0f, 68.0f}});
        addImage(ball, ctx.art.balls()[static_cast<std::size_t>(c)], engine::Color::white());
    }
    addLabel(frame, "Subtitle", topCentered(392.0f + shift, {1000.0f, 60.0f}),
             TextKey::MenuSubtitle, {38.0f, palette::kTextMutedOnBackground});
}

// The panel is built hidden, but its room is kept either way: at extra height 0 it covers 480 to
// 690, and the mode cards start at 740 whether it shows or not.
void buildContinuePanel(const ScreenContext& ctx, engine::GameObject& frame, float shift) {
    const Vec2 size{960.0f, 210.0f};
    engine::GameObject& panel = addNode(frame, "Continue", topCentered(480.0f + shift, size));
    addImage(panel, ctx.art.roundedRect(size, 44.0f), toEngine(palette::kPanel));
    engine::GameObject& picture =
        addNode(panel, "Picture",
                Place{{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {30.0f, 0.0f}, {150.0f, 150.0f}});
    addImage(picture, ctx.art.modeBadges()[0], engine::Color::white());
    // Heading and hint are centred 32 units above and below the panel's middle. Both end at 205 +
    // 420 = 625, just short of the button, whose left edge is at 960 - 30 - 290 = 640.
    addLabel(panel, "Heading",
             Place{{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {205.0f, 32.0f}, {420.0f, 64.0f}},
             TextKey::ContinueHeading, {46.0f, palette::kTextOnPanel, engine::HAlign::Left});
    addLabel(panel, "Hint",
             Place{{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {205.0f, -32.0f}, {420.0f, 54.0f}},
             TextKey::ContinueHint, {34.0f, palette::kTextMutedOnPanel, engine::HAlign::Left});
    ButtonStyle style = confirmButton();
    style.icon = assets::Icon::Play;
    addButton(ctx.art, panel, "Button",
              Place{{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {-30.0f, 0.0f}, {290.0f, 116.0f}},
              TextKey::ContinueButton, style);
    panel.setActive(false);
}

// The list keeps its 990 by 850 units however many modes there are, so what stands below it need
// not move when the table grows.
void buildModeButtons(const ScreenContext& ctx, engine::GameObject& frame, float top) {
    const Vec2 card{480.0f, 410.0f};
    constexpr float kGap = 30.0f;
    const Vec2 listSize{card.x * 2 + kGap, card.y * 2 + kGap};
    engine::GameObject& modes = addNode(frame, "Modes", topCentered(top, listSize));
    // The list's content, scrolled back to its start whenever the menu returns.
    engine::GameObject& content =
        addNode(modes, "Content", Place{{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}, {}, {}});
    // The modes' cards in two columns, in the table's order; with more than two rows they are
    // scaled down to keep to the list's height, and a last card alone is centred.
    const std::span<const modes::ModeInfo> table = modes::all();
    // Rounded up, so an odd number of modes gives its last card a row of its own: 5 modes make 3
    // rows.
    const std::size_t rows = (table.size() + 1) / 2;
    // Three rows need 3 * 410 + 2 * 30 = 1290 units, so shrink is 850 / 1290, about 0.66. One or
    // two rows keep the full size.
    const float shrink = rows <= 2 ? 1.0f
                                   : listSize.y / (card.y * static_cast<float>(rows) +
                                                   kGap * static_cast<float>(rows - 1));
    for (std::size_t m = 0; m < table.size(); ++m) {
        const modes::ModeInfo& mode = table[m];
        const bool alone = m + 1 == table.size() && m % 2 == 0;
        const float x = alone ? 0.0f : (m % 2 == 0 ? -1.0f : 1.0f) * (card.x + kGap) / 2.0f;
        // Counted upwards from the list's middle, so the first row has the largest value: 220 and
        // -220 for two rows, 440, 0 and -440 for three, before shrinking.
        const float y =
            (static_cast<float>(rows - 1) / 2.0f - static_cast<float>(m / 2)) * (card.y + kGap);
        // The offset is multiplied by shrink so that the distances close up along with the cards:
        // in three rows the centres are about 290 apart and the cards about 270 high.
        engine::GameObject& button =
            addNode(content, mode.key, centered(Vec2{x, y} * shrink, card));
        engine::Image& image =
            addImage(button, ctx.art.roundedRect(card, 52.0f), toEngine(palette::modeColor(mode)));
        button.addComponent<engine::Button>().setTargetImage(&image);

        engine::GameObject& badge = addNode(button, "Badge", topCentered(28.0f, {150.0f, 150.0f}));
        // Picked by mode.number, not by the card's place in the table, so reordering the table
        // leaves each mode its badge.
        addImage(badge, ctx.art.modeBadges().at(static_cast<std::size_t>(mode.number)),
                 engine::Color::white());
        addLabel(button, "Name", topCentered(190.0f, {card.x - 30.0f, 64.0f}), mode.title,
                 {50.0f, palette::kTextOnButton});
        addLabel(button, "Colors", topCentered(250.0f, {card.x - 30.0f, 40.0f}), mode.hint,
                 {30.0f, palette::kTextOnButton});
        // Filled with the mode's best score whenever the menu shows it.
        addLabel(button, "Best", bottomCentered(22.0f, {card.x - 30.0f, 100.0f}),
                 std::string(texts::get(TextKey::BestScore)) + "\n",
                 {34.0f, palette::kTextOnButton});
        // Comes after the badge and the labels are added, so that they shrink with their card.
        scaleDesign(button, shrink);
    }
}

// The row stands 70 units above the frame's bottom edge and is 116 high, so its top is at 186.
// kRowTop in buildHowToPlayButton repeats that number and has to follow a change here.
void buildBottomRow(const ScreenContext& ctx, engine::GameObject& frame) {
    engine::GameObject& row = addNode(frame, "Bottom", bottomCentered(70.0f, {1000.0f, 116.0f}));
    ButtonStyle settings = ghostButton();
    settings.icon = assets::Icon::Settings;
    addButton(ctx.art, row, "Settings", centered({-340.0f, 0.0f}, {300.0f, 110.0f}),
              TextKey::Settings, settings);
    addButton(ctx.art, row, "Credits", centered({0.0f, 0.0f}, {330.0f, 110.0f}), TextKey::Credits,
              ghostButton());
    ButtonStyle quit = ghostButton();
    quit.icon = assets::Icon::Close;
    addButton(ctx.art, row, "Quit", centered({340.0f, 0.0f}, {300.0f, 110.0f}), TextKey::Quit,
              quit);
}

// The round buttons in the top corners: the leaderboard on the left, rating the game on the
// right.
// Between the mode cards and the bottom row.
void buildHowToPlayButton(const ScreenContext& ctx, engine::GameObject& frame, float extra) {
    constexpr float kRowTop = 186.0f;
    // The lower edge of the mode list, measured from the frame's bottom: 1920 + extra - (740 +
    // extra * 0.5 + 850). It depends on the list's height and on the offset given in buildMenu, so
    // the three change together.
    const float cardsBottom = 330.0f + extra * 0.5f;
    constexpr float kHeight = 96.0f;
    ButtonStyle style = ghostButton();
    style.textSize = 38.0f;
    // Halves the free room: with extra 0 the button's lower edge is at (186 + 330 - 96) / 2 = 210,
    // which leaves 24 units both below and above it.
    addButton(ctx.art, frame, "HowToPlay",
              bottomCentered((kRowTop + cardsBottom - kHeight) / 2.0f, {400.0f, kHeight}),
              TextKey::HowToPlay, style);
}

// These two take no shift: on a tall canvas they stay 36 units from the frame's top corners while
// the title moves down.
void buildCornerButtons(const ScreenContext& ctx, engine::GameObject& frame) {
    const Vec2 size{120.0f, 120.0f};
    addIconButton(ctx.art, frame, "Leaderboard",
                  Place{{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {36.0f, -36.0f}, size},
                  assets::Icon::Trophy, palette::kIconButton, palette::kGold);
    addIconButton(ctx.art, frame, "Rate",
                  Place{{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {-36.0f, -36.0f}, size},
                  assets::Icon::Star, palette::kIconButton, palette::kGold);
}

}  // namespace

// The same picture as the menu's own background, but on a node directly under the canvas, so it
// can be shown without the menu. It starts hidden.
engine::GameObject& buildMenuBackdrop(const ScreenContext& ctx, engine::GameObject& canvas) {
    engine::GameObject& backdrop = addNode(canvas, "MenuBackdrop", stretched());
    addImage(backdrop, ctx.art.background(), engine::Color::white());
    backdrop.setActive(false);
    return backdrop;
}

engine::GameObject& buildMenu(const ScreenContext& ctx, engine::GameObject& canvas) {
    engine::GameObject& menu = addNode(canvas, "Menu", stretched());
    // Each screen draws its own background, so a frame of the game never draws the menu's.
    engine::GameObject& background = addNode(menu, "Background", stretched());
    addImage(background, ctx.art.background(), engine::Color::white());
    // The design frame: 1080 wide, as tall as the canvas allows, scaled down on short canvases.
    const float frameHeight = ctx.canvas.y / ctx.scale;
    engine::GameObject& frame = addNode(menu, "Frame", centered({}, {1080.0f, frameHeight}));
    // Faded in over the background when a game is left for the menu.
    frame.addComponent<engine::GroupOpacity>();
    // On a canvas 2400 high at scale 1 this is 480, and title, continue panel and cards move down
    // by 144, 192 and 240, so the gaps between them grow too.
    const float extra = frameHeight - 1920.0f;
    buildTitle(ctx, frame, extra * 0.3f);
    buildContinuePanel(ctx, frame, extra * 0.4f);
    buildModeButtons(ctx, frame, 740.0f + extra * 0.5f);
    buildBottomRow(ctx, frame);
    buildHowToPlayButton(ctx, frame, extra);
    buildCornerButtons(ctx, frame);
    // Runs after the builders, so that their nodes are already in the frame when it is scaled.
    scaleDesign(frame, ctx.scale);
    return menu;
}

}  // namespace game_scene
