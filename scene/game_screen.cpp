#include <algorithm>
#include <string>

#include "assets/palette.hpp"
#include "board/field_manager.hpp"
#include "common/items.hpp"
#include "common/texts.hpp"
#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "engine/rect_mask.hpp"
#include "engine/text_label.hpp"
#include "scene/layout.hpp"
#include "scene/screens.hpp"
#include "scene/widgets.hpp"

namespace game_scene {
namespace {

namespace palette = assets::palette;
using engine::Vec2;

// The backdrop: background, top bar and the board's well in one opaque picture.
void buildBackdrop(const ScreenContext& ctx, engine::GameObject& game) {
    const BoardLayout layout = boardLayout(ctx.canvas);
    const float pad = layout.cell * 0.22f;
    const engine::Rect well{(ctx.canvas.x - layout.cell * 11) / 2.0f - pad,
                            layout.anchorBottom * ctx.canvas.y - pad, layout.cell * 11 + 2 * pad,
                            layout.cell * 15 + 2 * pad};
    engine::GameObject& backdrop = addNode(game, "Backdrop", stretched());
    addImage(backdrop, ctx.art.gameBackdrop(ctx.canvas, layout.topBar, well, 36.0f),
             engine::Color::white());
}

// The board panel: its anchors and width make square cells (see boardLayout). The balls are
// placed in it from its lower-left corner; its mask keeps the balls that drop in from above,
// and the effects of removed balls, inside the board (the panel fits the mask to the board).
void buildBoard(const ScreenContext& ctx, engine::GameObject& game) {
    const BoardLayout layout = boardLayout(ctx.canvas);
    Place place{{0.5f, layout.anchorBottom},
                {0.5f, layout.anchorTop},
                {0.5f, 0.5f},
                {},
                {layout.panelWidth, 0.0f}};
    addNode(game, "Board", place).addComponent<engine::RectMask>();
}

// The warning that little time is left: red sparks around the clock beside the countdown,
// switched on and off by the time keeper. Sized by the design scale like the bar it sits in.
void buildTimeWarning(const ScreenContext& ctx, engine::GameObject& clock) {
    engine::GameObject& warning = addNode(clock, "Warning", centered({}, {60.0f, 60.0f}));
    auto& effect = warning.addComponent<engine::ParticleEffect>();
    auto& settings = effect.settings();
    settings.duration = 1.0e6f;
    settings.burst = 6;
    settings.ratePerSecond = 14.0f;
    settings.lifetime = 0.6f;
    settings.speed = 60.0f * ctx.scale;
    settings.startSize = 16.0f * ctx.scale;
    settings.endSize = 3.0f * ctx.scale;
    settings.startColor = toEngine(palette::kTimeWarning);
    settings.endColor = toEngine(palette::kTimeWarning.withAlpha(0.0f));
    effect.setPlayOnEnable(true);
    warning.setActive(false);
}

void buildTopBar(const ScreenContext& ctx, engine::GameObject& game) {
    const float height = 250.0f;
    engine::GameObject& top =
        addNode(game, "Top",
                Place{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {}, {0.0f, height * ctx.scale}});
    engine::GameObject& frame = addNode(top, "Frame", topCentered(0.0f, {1080.0f, height}));

    addIconButton(ctx.art, frame, "Pause",
                  Place{{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {36.0f, 0.0f}, {130.0f, 130.0f}},
                  assets::Icon::Pause, palette::kIconButton, palette::kIcon);

    const Vec2 chip{340.0f, 64.0f};
    engine::GameObject& modeChip = addNode(frame, "ModeChip", topCentered(30.0f, chip));
    addImage(modeChip, ctx.art.roundedRect(chip, chip.y / 2), toEngine(palette::kIconButton));
    // The mode's name, set when a game starts.
    addLabel(frame, "Mode", topCentered(30.0f, chip), "", {34.0f, palette::kTextOnBackground});
    // The score keeper sits on this label and writes "Score: " and the score into it.
    addLabel(frame, "Score", topCentered(104.0f, {640.0f, 110.0f}), "Score: 0",
             {76.0f, palette::kScore});

    // The countdown of the time mode; the time keeper sits on this label and hides it in the
    // other modes.
    engine::GameObject& time =
        addLabel(frame, "Time",
                 Place{{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {-36.0f, 0.0f}, {230.0f, 90.0f}},
                 "Time : 30", {44.0f, palette::kTime, engine::HAlign::Right});
    engine::GameObject& clock =
        addNode(time, "Clock",
                Place{{0.0f, 0.5f}, {0.0f, 0.5f}, {1.0f, 0.5f}, {-6.0f, 0.0f}, {64.0f, 64.0f}});
    addImage(clock, ctx.art.icon(assets::Icon::Clock), toEngine(palette::kTime));
    buildTimeWarning(ctx, clock);
    // The seconds a large removal adds ("+2초"), shown under the countdown by the time keeper.
    engine::GameObject& bonus =
        addLabel(time, "Bonus",
                 Place{{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, -2.0f}, {230.0f, 56.0f}},
                 "", {40.0f, palette::kGold, engine::HAlign::Right});
    bonus.setActive(false);
    time.setActive(false);
    scaleDesign(frame, ctx.scale);
}

// One item button: the item's picture on a round button, the count in a badge ("Count"), the
// advertisement mark in its place when none is held ("Buy") and the lock mark ("Lock").
// One item button: the item's picture on a round button, the count in a badge ("Count"), the
// advertisement mark in its place when none is held ("Buy"), the lock mark ("Lock"), the glow
// while the item is armed ("Glow") and the item's name under it ("Name").
void buildItemButton(const ScreenContext& ctx, engine::GameObject& frame, const char* name, float x,
                     assets::Icon icon, TextKey title) {
    const Vec2 size{124.0f, 124.0f};
    engine::GameObject& item = addNode(frame, name, centered({x, 22.0f}, size));
    engine::Image& disc = addImage(item, ctx.art.disc(), toEngine(palette::kIconButton));
    item.addComponent<engine::Button>().setTargetImage(&disc);
    engine::GameObject& glow = addNode(item, "Glow", stretched(-20.0f));
    addImage(glow, ctx.art.highlightRing(), toEngine(palette::kGold));
    glow.setActive(false);
    engine::GameObject& picture = addNode(item, "Icon", centered({}, {96.0f, 96.0f}));
    addImage(picture, ctx.art.icon(icon), engine::Color::white());

    const Place badge{{1.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {-12.0f, -12.0f}, {54.0f, 54.0f}};
    engine::GameObject& count = addNode(item, "Count", badge);
    addImage(count, ctx.art.disc(), toEngine(palette::kButtonPrimary));
    addText(count, "3", {32.0f, palette::kTextOnButton});
    engine::GameObject& buy = addNode(item, "Buy", badge);
    addImage(buy, ctx.art.disc(), toEngine(palette::kButtonConfirm));
    engine::GameObject& video = addNode(buy, "Icon", centered({}, {32.0f, 32.0f}));
    addImage(video, ctx.art.icon(assets::Icon::Video), toEngine(palette::kIcon));
    buy.setActive(false);
    engine::GameObject& lock = addNode(item, "Lock", stretched());
    addImage(lock, ctx.art.lockMark(), engine::Color::white()).setEnabled(false);
    addLabel(item, "Name",
             Place{{0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, -6.0f}, {240.0f, 40.0f}}, title,
             {30.0f, palette::kTextMutedOnBackground});
}

// The hint that explains an item the first time it is armed: a card over the top bar, between
// the pause button and the countdown, so it hides no ball; what it covers (the mode and the
// score) stays the same while the item is armed. Faded in and out by the item button.
void buildItemHint(const ScreenContext& ctx, engine::GameObject& game) {
    const BoardLayout layout = boardLayout(ctx.canvas);
    const Vec2 size{560.0f * ctx.scale, layout.topBar - 20.0f * ctx.scale};
    engine::GameObject& hint = addNode(game, "ItemHint",
                                       Place{{0.5f, 1.0f},
                                             {0.5f, 1.0f},
                                             {0.5f, 1.0f},
                                             {-85.0f * ctx.scale, -10.0f * ctx.scale},
                                             size});
    hint.addComponent<engine::GroupOpacity>();
    addImage(hint, ctx.art.roundedRect(size, 28.0f * ctx.scale), toEngine(palette::kPanel));
    addLabel(hint, "Label", stretched(18.0f * ctx.scale), "",
             {30.0f * ctx.scale, palette::kTextOnPanel});
    hint.setActive(false);
}

void buildBottomStrip(const ScreenContext& ctx, engine::GameObject& game) {
    const BoardLayout layout = boardLayout(ctx.canvas);
    const auto count = static_cast<float>(items::kItems.size());
    if (layout.landscape) {
        // Beside the board on the right, one above the other, larger than a phone's strip.
        const Vec2 size{360.0f, 220.0f * count};
        engine::GameObject& bottom = addNode(
            game, "Bottom",
            Place{
                {1.0f, 0.0f},
                {1.0f, 0.0f},
                {0.5f, 0.5f},
                {-layout.sideWidth / 2.0f, layout.anchorBottom * ctx.canvas.y + layout.cell * 7.5f},
                size * layout.sideScale});
        engine::GameObject& frame = addNode(bottom, "Frame", centered({}, size));
        for (std::size_t i = 0; i < items::kItems.size(); ++i) {
            const items::ItemInfo& item = items::kItems[i];
            buildItemButton(ctx, frame, item.key, 0.0f, assets::iconNamed(item.icon), item.name);
            frame.children().back()->rect()->setAnchoredPosition(
                {0.0f, ((count - 1.0f) / 2.0f - static_cast<float>(i)) * 220.0f + 22.0f});
        }
        scaleDesign(frame, layout.sideScale);
        return;
    }
    const float height = 190.0f;
    engine::GameObject& bottom =
        addNode(game, "Bottom",
                Place{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {}, {0.0f, height * ctx.scale}});
    engine::GameObject& frame = addNode(bottom, "Frame", bottomCentered(0.0f, {1080.0f, height}));
    // The items' buttons side by side, 240 apart, in the table's order.
    for (std::size_t i = 0; i < items::kItems.size(); ++i) {
        const items::ItemInfo& item = items::kItems[i];
        buildItemButton(ctx, frame, item.key,
                        (static_cast<float>(i) - (count - 1.0f) / 2.0f) * 240.0f,
                        assets::iconNamed(item.icon), item.name);
    }
    scaleDesign(frame, ctx.scale);
}

// On a landscape canvas, left of the board: the recorded best score of the mode being played,
// which BestScoreAside keeps up to date ("Aside/Best").
void buildBestAside(const ScreenContext& ctx, engine::GameObject& game) {
    const BoardLayout layout = boardLayout(ctx.canvas);
    if (!layout.landscape) {
        return;
    }
    const Vec2 size{360.0f, 300.0f};
    engine::GameObject& aside = addNode(
        game, "Aside",
        Place{{0.0f, 0.0f},
              {0.0f, 0.0f},
              {0.5f, 0.5f},
              {layout.sideWidth / 2.0f, layout.anchorBottom * ctx.canvas.y + layout.cell * 7.5f},
              size * layout.sideScale});
    engine::GameObject& frame = addNode(aside, "Frame", centered({}, size));
    addImage(frame, ctx.art.roundedRect(size, 40.0f), toEngine(palette::kIconButton));
    engine::GameObject& trophy = addNode(frame, "Trophy", topCentered(28.0f, {84.0f, 84.0f}));
    addImage(trophy, ctx.art.icon(assets::Icon::Trophy), toEngine(palette::kGold));
    addLabel(frame, "Title", topCentered(122.0f, {320.0f, 56.0f}), texts::get(TextKey::BestScore),
             {40.0f, palette::kTextOnBackground});
    addLabel(frame, "Best", topCentered(184.0f, {320.0f, 80.0f}), "0",
             {60.0f, palette::kBestScore});
    scaleDesign(frame, layout.sideScale);
}

}  // namespace

// Over the board: the preview of what a tap would clear (rings, made as needed, and the points
// it would score) and the "+N" of each removal, rising from its balls. Both place their children
// by canvas position, so they fill the game screen with their origin at its lower-left corner.
// Their sizes follow the board's cell, so they cover as many balls at every window shape.
void buildBoardFeedback(const ScreenContext& ctx, engine::GameObject& game) {
    const BoardLayout layout = boardLayout(ctx.canvas);
    const float board = layout.cell / FieldManager::kReferenceCell;
    const float text = layout.cell * 0.62f;
    engine::GameObject& preview = addNode(game, "Preview", stretched());
    engine::GameObject& points =
        addNode(preview, "Points",
                Place{{0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {}, {text * 4.2f, text * 1.5f}});
    // A dark pill under the points, so they read over the balls.
    addImage(points, ctx.art.roundedRect({text * 4.2f, text * 1.5f}, text * 0.75f),
             toEngine(palette::kDim));
    addText(points, "", {text, palette::kTextOnBackground});
    points.setActive(false);
    engine::GameObject& popups = addNode(game, "Popups", stretched());
    for (int i = 1; i <= 6; ++i) {
        engine::GameObject& label = addLabel(
            popups, "Points" + std::to_string(i),
            Place{{0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {}, Vec2{320.0f, 100.0f} * board}, "",
            {text * 1.25f, palette::kGold});
        // A dark ring around the gold digits, so they read over every ball, yellow ones too.
        label.getComponent<engine::TextLabel>()->setOutline(toEngine(palette::kTextOutline),
                                                            5.0f * board);
        label.setActive(false);
    }
}

engine::GameObject& buildGamePanel(const ScreenContext& ctx, engine::GameObject& canvas) {
    engine::GameObject& game = addNode(canvas, "Game", stretched());
    auto& group = game.addComponent<engine::GroupOpacity>();
    group.setAlpha(0.0f);
    game.addComponent<engine::Canvas>().setEnabled(false);
    game.addComponent<engine::PointerHitTester>().setEnabled(false);
    buildBackdrop(ctx, game);
    buildBoard(ctx, game);
    buildBoardFeedback(ctx, game);
    buildTopBar(ctx, game);
    buildBottomStrip(ctx, game);
    buildBestAside(ctx, game);
    buildItemHint(ctx, game);
    game.setActive(false);
    return game;
}

}  // namespace game_scene
