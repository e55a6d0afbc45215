/*
 * Builds the panels that slide in over a screen (settings, credits, pause, game over) and the host
 * node for dialogs. Each of these panel builders gets a dimmed root and an empty card from
 * addSlidingPanel, fills the card in design units, scales it by ctx.scale and returns the hidden
 * root. Positions are fixed numbers measured from the card's edges, so a taller row or one more
 * button means moving what follows and checking the card's height. Opening, closing and the
 * buttons' actions are not handled here.
 */
#include "assets/palette.hpp"
#include "common/texts.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "scene/screens.hpp"
#include "scene/widgets.hpp"

namespace game_scene {
namespace {

namespace palette = assets::palette;
using engine::Vec2;

// Shared by the button columns and the Close buttons, so that they line up. On the narrowest card,
// 800 wide, 90 units stay free on either side.
constexpr float kButtonWidth = 620.0f;
constexpr float kButtonHeight = 118.0f;

TextStyle titleStyle() {
    return {64.0f, palette::kTextOnPanel};
}

// Works on a copy of the style, so the same base style can be given a different icon for the next
// button.
ButtonStyle withIcon(ButtonStyle style, assets::Icon icon) {
    style.icon = icon;
    return style;
}

// A column of wide buttons from `top` down, 28 units apart.
struct ButtonColumn {
    // References, not copies: a column is a helper for the length of one builder and must not
    // outlive the art or the card.
    const SceneArt& art;
    engine::GameObject& card;
    float top;

    // Moves `top` on by 146 with each button, so the order of the calls is the order on the card:
    // a column started at 200 puts its buttons at 200, 346, 492 and 638.
    void add(const char* name, TextKey caption, const ButtonStyle& style) {
        addButton(art, card, name, topCentered(top, {kButtonWidth, kButtonHeight}), caption, style);
        top += kButtonHeight + 28.0f;
    }
};

// A row of the settings: an icon and a caption on the left; the caller puts its control on the
// right, then closes the row with rowDivider.
engine::GameObject& addSettingsRow(const ScreenContext& ctx, engine::GameObject& card,
                                   const char* name, float fromTop, assets::Icon icon,
                                   TextKey caption, float captionWidth) {
    // A row is 120 high and the settings step their rows by 140, which leaves 20 units between two
    // rows for the divider.
    engine::GameObject& row = addNode(card, name, topCentered(fromTop, {660.0f, 120.0f}));
    engine::GameObject& glyph = addNode(
        row, "Icon", Place{{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {72.0f, 72.0f}});
    addImage(glyph, ctx.art.icon(icon), toEngine(palette::kIconOnPanel));
    // captionWidth depends on the control at the right. With 360 the caption ends at 460, before a
    // switch starting at 660 - 176 = 484; with 300 it ends at 400, before the language button at
    // 660 - 240 = 420.
    addLabel(row, "Label",
             Place{{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {100.0f, 0.0f}, {captionWidth, 80.0f}},
             caption, {46.0f, palette::kTextOnPanel, engine::HAlign::Left});
    return row;
}

// The line takes the row's full width from its anchors and lies 12 units below the row's lower
// edge, so it is outside the row's own height and needs the gap before whatever follows.
void rowDivider(engine::GameObject& row) {
    engine::GameObject& divider =
        addNode(row, "Divider",
                Place{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, -12.0f}, {0.0f, 3.0f}});
    addImage(divider, nullptr, toEngine(palette::kPanelDivider));
}

// One row of the settings with a switch.
void addSwitchRow(const ScreenContext& ctx, engine::GameObject& card, const char* name,
                  float fromTop, assets::Icon icon, TextKey caption) {
    engine::GameObject& row = addSettingsRow(ctx, card, name, fromTop, icon, caption, 360.0f);
    addSwitch(ctx.art, row, "Toggle",
              Place{{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {176.0f, 88.0f}});
    rowDivider(row);
}

// The language row: a button naming the language in use, which switches to the next one.
void addLanguageRow(const ScreenContext& ctx, engine::GameObject& card, float fromTop) {
    engine::GameObject& row = addSettingsRow(ctx, card, "Language", fromTop, assets::Icon::Globe,
                                             TextKey::Language, 300.0f);
    ButtonStyle style = secondaryButton();
    style.textSize = 38.0f;
    addButton(ctx.art, row, "Button",
              Place{{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {240.0f, 88.0f}},
              TextKey::LanguageName, style);
    rowDivider(row);
}

}  // namespace

// Makes the shell of a panel: a root over the whole canvas with a card in its middle. `card` is an
// output and must not be null; it is set to a node below the returned root. The card comes back
// empty and unscaled, so the caller adds the contents and then calls scaleDesign on it.
engine::GameObject& addSlidingPanel(const ScreenContext& ctx, engine::GameObject& canvas,
                                    const char* name, Vec2 cardSize, engine::GameObject** card) {
    engine::GameObject& root = addNode(canvas, name, stretched());
    // The root dims what lies behind and keeps taps from reaching it.
    addImage(root, nullptr, toEngine(palette::kDim)).setBlocksTaps(true);
    // The first rectangle below the root is what slides in and out.
    engine::GameObject& content = addCard(ctx.art, root, "Card", centered({}, cardSize));
    *card = &content;
    // Hidden from the start, so a panel can be built ahead of its first use.
    root.setActive(false);
    return root;
}

// The four rows end at 730 and their last divider lies at 742, the status line follows at 744, and
// the two online buttons fill 830 to 1094. Close starts at 1320 - 56 - 118 = 1146, so another row
// needs a taller card.
engine::GameObject& buildSettingsPanel(const ScreenContext& ctx, engine::GameObject& canvas) {
    engine::GameObject* card = nullptr;
    engine::GameObject& panel = addSlidingPanel(ctx, canvas, "Settings", {800.0f, 1320.0f}, &card);
    addLabel(*card, "Title", topCentered(56.0f, {700.0f, 90.0f}), TextKey::Settings, titleStyle());
    addSwitchRow(ctx, *card, "Sound", 190.0f, assets::Icon::SoundOn, TextKey::SoundEffects);
    addSwitchRow(ctx, *card, "Music", 330.0f, assets::Icon::MusicOn, TextKey::Music);
    // Online rankings: the switch, what the service knows of the player, and their data.
    addLanguageRow(ctx, *card, 470.0f);
    addSwitchRow(ctx, *card, "Online", 610.0f, assets::Icon::Trophy, TextKey::OnlineRankings);
    // Built empty, but its 60 units are kept free, so the buttons below do not move when a text is
    // set.
    addLabel(*card, "OnlineStatus", topCentered(744.0f, {700.0f, 60.0f}), "",
             {36.0f, palette::kTextMutedOnPanel});
    ButtonColumn online{ctx.art, *card, 830.0f};
    online.add("Nickname", TextKey::NicknameChange, secondaryButton());
    online.add("DeleteOnline", TextKey::OnlineDelete, dangerButton());
    // Placed from the card's bottom while the rest is placed from the top: a change of the card's
    // height moves only this button.
    addButton(ctx.art, *card, "Close", bottomCentered(56.0f, {kButtonWidth, kButtonHeight}),
              TextKey::Close, primaryButton());
    // Runs once the card has its contents, so that they are scaled with it. The root is left as it
    // is, so its dim still covers the whole canvas on short screens.
    scaleDesign(*card, ctx.scale);
    return panel;
}

// The body text has the room from 260 to 720, and Close starts at 980 - 56 - 118 = 806, so a
// longer text has 86 units to spare.
engine::GameObject& buildCreditsPanel(const ScreenContext& ctx, engine::GameObject& canvas) {
    engine::GameObject* card = nullptr;
    engine::GameObject& panel = addSlidingPanel(ctx, canvas, "Credits", {840.0f, 980.0f}, &card);
    addLabel(*card, "Title", topCentered(56.0f, {740.0f, 90.0f}), TextKey::Credits, titleStyle());
    engine::GameObject& balls = addNode(*card, "Balls", topCentered(170.0f, {6 * 70.0f, 56.0f}));
    // Laid out like the balls of the menu's title, in slots of 70: centres run from 35 to 385 in a
    // row of 420, with 14 units between balls of 56.
    for (int c = 0; c < 6; ++c) {
        engine::GameObject& ball = addNode(balls, "Ball" + std::to_string(c),
                                           Place{{0.0f, 0.5f},
                                                 {0.0f, 0.5f},
                                                 {0.5f, 0.5f},
                                                 {35.0f + 70.0f * c, 0.0f},
                                                 {56.0f, 56.0f}});
        addImage(ball, ctx.art.balls()[static_cast<std::size_t>(c)], engine::Color::white());
    }
    addLabel(*card, "Body", topCentered(260.0f, {740.0f, 460.0f}), TextKey::CreditsBody,
             {36.0f, palette::kTextOnPanel});
    addButton(ctx.art, *card, "Close", bottomCentered(56.0f, {kButtonWidth, kButtonHeight}),
              TextKey::Close, primaryButton());
    scaleDesign(*card, ctx.scale);
    return panel;
}

// The four buttons end at 638 + 118 = 756, above the ranking's title at 790. The ranking with its
// heading and frame reaches from 850 to 1374, 56 units short of the card's lower edge.
engine::GameObject& buildPausePanel(const ScreenContext& ctx, engine::GameObject& canvas) {
    engine::GameObject* card = nullptr;
    engine::GameObject& panel = addSlidingPanel(ctx, canvas, "Pause", {800.0f, 1430.0f}, &card);
    addLabel(*card, "Title", topCentered(56.0f, {700.0f, 90.0f}), TextKey::PauseTitle,
             titleStyle());
    ButtonColumn column{ctx.art, *card, 200.0f};
    column.add("Resume", TextKey::Resume, withIcon(primaryButton(), assets::Icon::Play));
    column.add("Restart", TextKey::Restart, withIcon(secondaryButton(), assets::Icon::Restart));
    column.add("GiveUp", TextKey::GiveUp, withIcon(dangerButton(), assets::Icon::Close));
    column.add("Leave", TextKey::LeaveToMenu, withIcon(secondaryButton(), assets::Icon::Home));
    // The ranking of the mode being played, filled by the leaderboard manager.
    addLabel(*card, "RankingTitle", topCentered(790.0f, {700.0f, 60.0f}),
             TextKey::PauseRankingTitle, {44.0f, palette::kTextOnPanel});
    // Five rows of 88 units, the row height used by addRankingList; if that height changes, this
    // one has to follow or the last row is cut.
    addRankingList(ctx, *card, "Ranking", 850.0f, {720.0f, 88.0f * 5.0f});
    scaleDesign(*card, ctx.scale);
    return panel;
}

// From the top: trophy 150 to 270, banner 288 to 360, score to 466, best score to 530, rank to
// 588, buttons from 620. The hidden banner and the empty rank keep their places, so nothing shifts
// when they appear.
engine::GameObject& buildGameOverPanel(const ScreenContext& ctx, engine::GameObject& canvas) {
    engine::GameObject* card = nullptr;
    engine::GameObject& panel = addSlidingPanel(ctx, canvas, "GameOver", {820.0f, 1100.0f}, &card);
    addLabel(*card, "Title", topCentered(50.0f, {720.0f, 90.0f}), TextKey::GameOverTitle,
             titleStyle());
    engine::GameObject& trophy = addNode(*card, "Trophy", topCentered(150.0f, {120.0f, 120.0f}));
    addImage(trophy, ctx.art.icon(assets::Icon::Trophy), toEngine(palette::kGold));
    // Shown by the game-over handler when the game set a new best score: under the trophy,
    // clear of its foot and of the score below.
    const Vec2 bannerSize{300.0f, 72.0f};
    engine::GameObject& banner = addNode(*card, "NewBest", topCentered(288.0f, bannerSize));
    // Lets the banner's picture and its label fade as one.
    banner.addComponent<engine::GroupOpacity>();
    // A corner radius of half the height, 36 units, gives the banner fully round ends.
    addImage(banner, ctx.art.roundedRect(bannerSize, bannerSize.y / 2.0f),
             toEngine(palette::kGold));
    addLabel(banner, "Label", stretched(), TextKey::NewBest, {44.0f, palette::kTextOnLightButton});
    banner.setActive(false);
    // Filled by the game-over handler.
    addLabel(*card, "Score", topCentered(380.0f, {720.0f, 86.0f}),
             texts::format(TextKey::ScoreLabel, 0), {62.0f, palette::kTextOnPanel});
    addLabel(*card, "Highscore", topCentered(466.0f, {720.0f, 64.0f}),
             texts::format(TextKey::HighscoreLabel, 0), {44.0f, palette::kButtonPrimary});
    // The score's place in the mode's ranking ("3위"), when it has one.
    addLabel(*card, "Rank", topCentered(530.0f, {720.0f, 58.0f}), "",
             {44.0f, palette::kGoldOnPanel});
    // Three buttons from 620 end at 912 + 118 = 1030, which leaves 70 units to the card's edge and
    // no room for a fourth.
    ButtonColumn column{ctx.art, *card, 620.0f};
    // Watching a rewarded advertisement goes on with this score on a fresh board.
    column.add("Continue", TextKey::ContinueForAd, withIcon(confirmButton(), assets::Icon::Video));
    column.add("Restart", TextKey::PlayAgain, withIcon(primaryButton(), assets::Icon::Restart));
    column.add("Menu", TextKey::ToMenu, withIcon(secondaryButton(), assets::Icon::Home));
    scaleDesign(*card, ctx.scale);
    return panel;
}

// Unlike the sliding panels, the host is left active; it holds just the dim when it is returned.
engine::GameObject& buildDialogHost(const ScreenContext& ctx, engine::GameObject& canvas) {
    (void)ctx;
    engine::GameObject& host = addNode(canvas, "Dialogs", stretched());
    engine::GameObject& dim = addNode(host, "Dim", stretched());
    auto& image = addImage(dim, nullptr, toEngine(palette::kDim));
    image.setBlocksTaps(true);
    // Only the image is switched off, not its node, so enabling that one component brings in the
    // darkening and the blocking of taps together.
    image.setEnabled(false);
    return host;
}

}  // namespace game_scene
