#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "scene/assets/palette.hpp"
#include "scene/layout.hpp"
#include "scene/screens.hpp"
#include "scene/widgets.hpp"

namespace game_scene {
namespace {

namespace palette = assets::palette;
using engine::Vec2;

// The board panel: its anchors and width make square cells (see boardLayout). The balls are
// placed in it from its lower-left corner; the well behind them is its first child.
void buildBoard(const ScreenContext& ctx, engine::GameObject& game) {
    const BoardLayout layout = boardLayout(ctx.canvas);
    Place place{{0.5f, layout.anchorBottom},
                {0.5f, layout.anchorTop},
                {0.5f, 0.5f},
                {},
                {layout.panelWidth, 0.0f}};
    engine::GameObject& board = addNode(game, "Board", place);

    const float pad = layout.cell * 0.22f;
    const Vec2 wellSize{layout.cell * 11 + 2 * pad, layout.cell * 15 + 2 * pad};
    engine::GameObject& well = addNode(
        board, "Well", Place{{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {-pad, -pad}, wellSize});
    addImage(well, ctx.art.roundedRect(wellSize, 36.0f), toEngine(palette::kBoardWell));
}

// The warning that little time is left: red sparks around the countdown, switched on and off
// by the time keeper.
void buildTimeWarning(const ScreenContext& ctx, engine::GameObject& time) {
    engine::GameObject& warning =
        addNode(time, "Warning", centered({-70.0f, 0.0f}, {60.0f, 60.0f}));
    auto& effect = warning.addComponent<engine::ParticleEffect>();
    auto& settings = effect.settings();
    settings.duration = 1.0e6f;
    settings.burst = 6;
    settings.ratePerSecond = 14.0f;
    settings.lifetime = 0.6f;
    settings.speed = 90.0f;
    settings.startSize = 22.0f;
    settings.endSize = 4.0f;
    settings.startColor = toEngine(palette::kTimeWarning);
    settings.endColor = toEngine(palette::kTimeWarning.withAlpha(0.0f));
    effect.setPlayOnEnable(true);
    (void)ctx;
    warning.setActive(false);
}

void buildTopBar(const ScreenContext& ctx, engine::GameObject& game) {
    const float height = 250.0f;
    engine::GameObject& top =
        addNode(game, "Top",
                Place{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {}, {0.0f, height * ctx.scale}});
    addImage(top, nullptr, toEngine(palette::kTopBar));
    engine::GameObject& frame = addNode(top, "Frame", topCentered(0.0f, {1080.0f, height}));
    frame.rect()->setLocalScale({ctx.scale, ctx.scale});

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
    buildTimeWarning(ctx, time);
    time.setActive(false);
}

void buildBottomStrip(const ScreenContext& ctx, engine::GameObject& game) {
    const float height = 150.0f;
    engine::GameObject& bottom =
        addNode(game, "Bottom",
                Place{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {}, {0.0f, height * ctx.scale}});
    engine::GameObject& frame = addNode(bottom, "Frame", bottomCentered(0.0f, {1080.0f, height}));
    frame.rect()->setLocalScale({ctx.scale, ctx.scale});
    addLabel(frame, "Hint", centered({}, {1000.0f, 80.0f}),
             "같은 색 공이 두 개 이상 붙어 있으면 눌러서 터뜨릴 수 있어요",
             {34.0f, palette::kTextMutedOnBackground});
}

}  // namespace

engine::GameObject& buildGamePanel(const ScreenContext& ctx, engine::GameObject& canvas) {
    engine::GameObject& game = addNode(canvas, "Game", stretched());
    auto& group = game.addComponent<engine::GroupOpacity>();
    group.setAlpha(0.0f);
    game.addComponent<engine::Canvas>().setEnabled(false);
    game.addComponent<engine::PointerHitTester>().setEnabled(false);
    buildBoard(ctx, game);
    buildTopBar(ctx, game);
    buildBottomStrip(ctx, game);
    game.setActive(false);
    return game;
}

}  // namespace game_scene
