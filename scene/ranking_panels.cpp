/*
 * Builds ranking lists and the leaderboard panel around one of them. addRankingList makes a
 * heading, a frame and a clipped, scrolling list, and gives the list's controller a factory that
 * makes rows through makeRow; the pause panel uses it as well. Heading and rows take their columns
 * from one function, which keeps them lined up. Rows are scaled apart from the card around them,
 * so row height, cell size and ctx.scale have to agree. The entries come from outside: rows are
 * made with empty texts.
 */
#include <array>
#include <memory>
#include <span>

#include "assets/palette.hpp"
#include "common/modes.hpp"
#include "common/texts.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/rect_mask.hpp"
#include "engine/scroll_list.hpp"
#include "scene/screens.hpp"
#include "scene/widgets.hpp"
#include "services/ranking_cell_view.hpp"
#include "services/ranking_list_controller.hpp"

namespace game_scene {
namespace {

namespace palette = assets::palette;
using engine::Vec2;

// Sets the rows, the controller's cell size, the wheel step and the height of the leaderboard's
// list; the pause panel writes the same 88 out for its own list.
constexpr float kRowHeight = 88.0f;
constexpr float kRankWidth = 110.0f;
constexpr float kScoreWidth = 210.0f;
// Nicknames longer than this are shown cut, so they never run into the score column.
constexpr std::size_t kShownNickname = 12;

// The columns of a row (and of the heading over a list): rank, nickname, score.
struct Columns {
    Place rank;
    Place nickname;
    Place score;
};

// Rank and score have fixed widths at the sides, and the nickname takes what is left through a
// negative size on a stretched span. In a row of 820 it starts at 146 and is 820 - 380 = 440 wide,
// so it ends at 586, exactly where the score column starts (820 - 24 - 210).
Columns columns(float height) {
    return {
        Place{{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {16.0f, 0.0f}, {kRankWidth, height}},
        Place{{0.0f, 0.5f},
              {1.0f, 0.5f},
              {0.0f, 0.5f},
              {kRankWidth + 36.0f, 0.0f},
              {-(kRankWidth + 36.0f + kScoreWidth + 24.0f), height}},
        Place{{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {-24.0f, 0.0f}, {kScoreWidth, height}},
    };
}

// One row of a ranking list, built in design units and scaled like the screen around it. The
// list gives the row its place and height.
std::unique_ptr<engine::GameObject> makeRow(float scale) {
    // The row belongs to no tree yet; the returned pointer hands its ownership to the caller.
    auto row = std::make_unique<engine::GameObject>("Cell");
    auto& rect = row->addComponent<engine::LayoutRect>();
    rect.setSizeDelta({0.0f, kRowHeight});
    // Fully transparent and equal to plainTint below, so a new row already looks plain and shows
    // the frame's colour behind it.
    auto& background = addImage(*row, nullptr, toEngine(palette::kPanel.withAlpha(0.0f)));
    const Columns place = columns(kRowHeight - 8.0f);
    auto& rank = addLabel(*row, "Rank", place.rank, "",
                          {40.0f, palette::kTextMutedOnPanel, engine::HAlign::Center});
    auto& nickname = addLabel(*row, "Nickname", place.nickname, "",
                              {40.0f, palette::kTextOnPanel, engine::HAlign::Left});
    auto& score = addLabel(*row, "Score", place.score, "",
                           {40.0f, palette::kTextOnPanel, engine::HAlign::Right});
    engine::GameObject& divider =
        addNode(*row, "Divider",
                Place{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {-24.0f, 2.0f}});
    addImage(divider, nullptr, toEngine(palette::kPanelDivider));

    auto& view = row->addComponent<RankingCellView>();
    // These pointers lead to parts of this same row, so the view must not be used with another row
    // or after this one is gone.
    view.text_rank_ = rank.getComponent<engine::TextLabel>();
    view.text_nickname_ = nickname.getComponent<engine::TextLabel>();
    view.text_value_ = score.getComponent<engine::TextLabel>();
    view.background_ = &background;
    view.plainTint = toEngine(palette::kPanel.withAlpha(0.0f));
    // The tint is the colour of ownText at 0.14 opacity, so that text still stands out on it.
    view.ownTint = toEngine(palette::kButtonPrimary.withAlpha(0.14f));
    view.plainText = toEngine(palette::kTextOnPanel);
    view.ownText = toEngine(palette::kButtonPrimary);
    view.nicknameCharacters = kShownNickname;
    // The row's height after this has to match the controller's cellSize, which is also kRowHeight
    // times the scale.
    scaleDesign(*row, scale);
    return row;
}

}  // namespace

// `size` is that of the list alone. The heading with its gap adds 60 units and the frame 12 above
// and below, so the whole block is size.y + 84 high. The three nodes are called `name`, `name` +
// "Heading" and `name` + "Frame", so other children of `parent` should not use these names.
RankingListController& addRankingList(const ScreenContext& ctx, engine::GameObject& parent,
                                      const char* name, float fromTop, Vec2 size) {
    // A heading over the columns.
    engine::GameObject& heading =
        addNode(parent, std::string(name) + "Heading", topCentered(fromTop, {size.x, 56.0f}));
    const Columns place = columns(56.0f);
    const TextStyle muted{36.0f, palette::kTextMutedOnPanel, engine::HAlign::Center};
    addLabel(heading, "Rank", place.rank, TextKey::RankingRank, muted);
    addLabel(heading, "Nickname", place.nickname, TextKey::RankingName,
             {muted.size, muted.color, engine::HAlign::Left});
    addLabel(heading, "Score", place.score, TextKey::RankingScore,
             {muted.size, muted.color, engine::HAlign::Right});

    // The list sits inside a rounded frame, clear of its corners, and clips its rows to itself.
    constexpr float kInset = 12.0f;
    // The frame is a sibling of the list, not its child, so the list's clipping leaves the rounded
    // edge alone.
    engine::GameObject& frame =
        addNode(parent, std::string(name) + "Frame",
                topCentered(fromTop + 60.0f, {size.x, size.y + 2 * kInset}));
    addImage(frame, ctx.art.roundedRect({size.x, size.y + 2 * kInset}, 28.0f),
             toEngine(palette::kPanelHeader));
    engine::GameObject& list = addNode(parent, name, topCentered(fromTop + 60.0f + kInset, size));
    list.addComponent<engine::RectMask>();
    auto& scroller = list.addComponent<engine::ScrollList>();
    // One wheel step moves the list by a row and a half, 132 units at scale 1.
    scroller.wheelStep = kRowHeight * ctx.scale * 1.5f;
    auto& controller = list.addComponent<RankingListController>();
    controller.scroller = &scroller;
    // Given in scaled units, because the rows scale themselves in makeRow: at scale 0.75 a cell is
    // 66 high.
    controller.cellSize = kRowHeight * ctx.scale;
    // Copied for the factory below, which may run after ctx is gone and so must not hold a
    // reference to it.
    const float scale = ctx.scale;
    controller.cellViewTemplate = engine::Template([scale] { return makeRow(scale); });
    engine::GameObject& empty = addLabel(list, "Empty", stretched(), TextKey::RankingEmpty,
                                         {38.0f, palette::kTextMutedOnPanel});
    controller.emptyNotice = &empty;
    return controller;
}

// Below title and mode name come the tabs at 214, the spans at 324 and the list's block from 414
// to 1290. Close starts at 1540 - 50 - 118 = 1372, so the list could grow by less than one row.
engine::GameObject& buildLeaderboardPanel(const ScreenContext& ctx, engine::GameObject& canvas) {
    engine::GameObject* card = nullptr;
    engine::GameObject& panel =
        addSlidingPanel(ctx, canvas, "Leaderboard", {900.0f, 1540.0f}, &card);
    addLabel(*card, "Title", topCentered(50.0f, {800.0f, 90.0f}), TextKey::LeaderboardTitle,
             {64.0f, palette::kTextOnPanel});
    addLabel(*card, "Mode", topCentered(140.0f, {800.0f, 56.0f}), "",
             {38.0f, palette::kTextMutedOnPanel});
    engine::GameObject& tabs = addNode(*card, "Tabs", topCentered(214.0f, {820.0f, 96.0f}));
    // A tab per mode, sharing the row's width.
    const std::span<const modes::ModeInfo> table = modes::all();
    constexpr float kTabGap = 12.0f;
    const auto count = static_cast<float>(table.size());
    // Four modes give tabs of (820 - 36) / 4 = 196 units. More modes make them narrower while the
    // text size stays at 40, so the tab captions have to be short.
    const float tabWidth = (820.0f - kTabGap * (count - 1.0f)) / count;
    for (std::size_t m = 0; m < table.size(); ++m) {
        // Centres are counted from the row's middle: -312, -104, 104 and 312 for four tabs, which
        // puts the outer edges exactly on the row's ends at -410 and 410.
        const float x = (static_cast<float>(m) - (count - 1.0f) / 2.0f) * (tabWidth + kTabGap);
        ButtonStyle style = secondaryButton();
        style.textSize = 40.0f;
        addButton(ctx.art, tabs, table[m].key, centered({x, 0.0f}, {tabWidth, 96.0f}), table[m].tab,
                  style);
    }
    // The spans of the board, in the order of LeaderboardScreen::kSpans.
    engine::GameObject& spans = addNode(*card, "Spans", topCentered(324.0f, {820.0f, 72.0f}));
    // Names and captions are paired by index, so both arrays have to change together.
    constexpr std::array<const char*, 3> kSpanNames = {"All", "Week", "Today"};
    constexpr std::array<TextKey, 3> kSpanCaptions = {TextKey::SpanAllTab, TextKey::SpanWeekTab,
                                                      TextKey::SpanTodayTab};
    constexpr float kSpanWidth = 264.0f;
    for (std::size_t s = 0; s < kSpanNames.size(); ++s) {
        // Subtracting 1 puts the second of three buttons in the middle, and 3 * 264 + 2 * 14 fills
        // the 820 units exactly. Another span needs a new middle and a smaller width.
        const float x = (static_cast<float>(s) - 1.0f) * (kSpanWidth + 14.0f);
        ButtonStyle style = secondaryButton();
        style.textSize = 34.0f;
        addButton(ctx.art, spans, kSpanNames[s], centered({x, 0.0f}, {kSpanWidth, 72.0f}),
                  texts::get(kSpanCaptions[s]), style);
    }
    // Nine whole rows fit in view; further entries are reached by scrolling.
    addRankingList(ctx, *card, "List", 414.0f, {820.0f, kRowHeight * 9.0f});
    addButton(ctx.art, *card, "Close", bottomCentered(50.0f, {620.0f, 118.0f}), TextKey::Close,
              primaryButton());
    scaleDesign(*card, ctx.scale);
    return panel;
}

}  // namespace game_scene
