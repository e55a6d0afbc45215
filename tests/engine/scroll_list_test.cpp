/*
 * Exercises a scroll list that makes views only for the rows in sight: which rows it shows, how it
 * reuses views, and how drags, wheel and keys move it. The fixture puts a list and a TestSource on
 * a canvas. The list asks the source for the row count, sizes and views; the source takes a view
 * back from the list by template and stamps it with its row, which tests read through shownRows.
 * Rows are 100 units unless a test replaces sizes, so 20 rows give a furthest position of 2000 -
 * 500 = 1500. Input is queued and acts in the next step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/draw_list.hpp"
#include "engine/headless_runner.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/rect_mask.hpp"
#include "engine/scroll_list.hpp"

namespace {

using engine::PointerEvent;
using engine::Vec2;

// A row view that remembers what it was last told to show.
class TestRow : public engine::ScrollCellView {
  public:
    // No row has index -1, so a view that was never stamped cannot pass for a real row.
    int shownRow = -1;
    int refreshes = 0;
    std::string generation;
    void RefreshCellView() override { ++refreshes; }
};

// Rows of `sizes(i)` units; each view is told its row and the source's generation.
class TestSource : public engine::Component, public engine::ScrollListDataSource {
  public:
    int count = 0;
    std::function<float(int)> sizes = [](int) { return 100.0f; };
    std::string generation = "first";
    // Read by the template's factory when it builds a row, so it has to be set before showRows.
    bool withButtons = false;
    std::vector<int> taps;
    engine::Template rowTemplate{[this] {
        auto row = std::make_unique<engine::GameObject>("Row");
        row->addComponent<engine::LayoutRect>();
        row->addComponent<engine::Image>();
        row->addComponent<TestRow>();
        if (withButtons) {
            auto& button = row->addComponent<engine::Button>();
            // Reads shownRow when the tap comes instead of capturing a row number, because one
            // view stands for different rows as it is reused.
            button.onClick().add(
                [this, view = row->getComponent<TestRow>()] { taps.push_back(view->shownRow); });
        }
        return row;
    }};

    int GetNumberOfCells(engine::ScrollList&) override { return count; }
    float GetCellViewSize(engine::ScrollList&, int dataIndex) override { return sizes(dataIndex); }
    engine::ScrollCellView* GetCellView(engine::ScrollList& list, int dataIndex, int) override {
        // The view may be new or used before for another row, so every stamp is rewritten on each
        // call. The cast holds because rowTemplate always adds a TestRow.
        auto* view = static_cast<TestRow*>(list.GetCellView(rowTemplate));
        view->shownRow = dataIndex;
        view->generation = generation;
        view->RefreshCellView();
        return view;
    }
};

// A 600 x 500 list in the middle of a 1080 x 1920 canvas: x 240..840, y 710..1210 (y up).
struct ScrollFixture : testing::Test {
    // The list's upper edge: centre 960 plus half of its height of 500.
    static constexpr float kTop = 1210.0f;
    static constexpr Vec2 kCentre{540.0f, 960.0f};

    engine::HeadlessRunner run;
    engine::GameObject* canvas = nullptr;
    engine::ScrollList* list = nullptr;
    TestSource* source = nullptr;

    void SetUp() override {
        canvas = &run.scene().createRoot("Canvas");
        auto& rect = canvas->addComponent<engine::LayoutRect>();
        rect.setAnchors({0, 0}, {1, 1});
        rect.setSizeDelta({0, 0});
        canvas->addComponent<engine::Canvas>();
        canvas->addComponent<engine::PointerHitTester>();
        auto& object = canvas->createChild("List");
        object.addComponent<engine::LayoutRect>().setSizeDelta({600, 500});
        list = &object.addComponent<engine::ScrollList>();
        source = &canvas->addComponent<TestSource>();
    }

    // Loads first, then sets the source and runs one frame, so a test begins with its rows laid
    // out at position 0. A test that changes sizes or withButtons does so before this call.
    void showRows(int count) {
        source->count = count;
        run.load();
        list->setDataSource(source);
        run.step();
    }

    // Keeps the order of visibleCellViews, so comparing with range checks the order of the rows as
    // well as which ones are shown.
    std::vector<int> shownRows() const {
        std::vector<int> rows;
        for (engine::ScrollCellView* view : list->visibleCellViews()) {
            rows.push_back(static_cast<TestRow*>(view)->shownRow);
        }
        return rows;
    }

    // Both ends are included, and a last below first gives an empty vector.
    static std::vector<int> range(int first, int last) {
        std::vector<int> rows;
        for (int i = first; i <= last; ++i) {
            rows.push_back(i);
        }
        return rows;
    }

    // Only queues the event. Down, Move and Up queued without a step between them are all handled
    // in the same frame.
    void pointer(PointerEvent::Phase phase, Vec2 at) {
        run.runtime().input().queuePointer(phase, at);
    }
};

TEST_F(ScrollFixture, ScrollingTenThousandRowsMakesNoMoreViewsThanFitPlusOne) {
    showRows(10000);
    // At position 0 the rows 0 to 4 fill the 500 units exactly; row 5 only touches the lower edge
    // and gets no view.
    EXPECT_EQ(shownRows(), range(0, 4));
    EXPECT_FLOAT_EQ(list->contentSize(), 1'000'000.0f);
    EXPECT_FLOAT_EQ(list->maxScrollPosition(), 999'500.0f);

    // Uneven steps, so rows are cut at every offset, forwards and then back.
    float position = 0.0f;
    for (int frame = 0; frame < 6000; ++frame) {
        position += frame < 3000 ? 333.3f : -291.7f;
        list->setScrollPosition(position);
        run.step();
        // Read back because the local position can pass the limit: 3000 steps of 333.3 come to
        // about 999,900, while the list stops at 999,500.
        const float p = list->scrollPosition();
        // At p = 333.3 first is floor(3.333) = 3 and last is ceil(8.333) - 1 = 8. The ceil less
        // one leaves out a row that starts exactly at the lower edge: p = 0 gives 5 - 1 = 4.
        const int first = static_cast<int>(std::floor(p / 100.0f));
        const int last = static_cast<int>(std::ceil((p + 500.0f) / 100.0f)) - 1;
        ASSERT_EQ(shownRows(), range(first, last)) << "at " << p;
        for (engine::ScrollCellView* view : list->visibleCellViews()) {
            // Each row sits below the list's top by its offset less the scroll position.
            const auto row = static_cast<float>(view->dataIndex());
            const engine::Rect at = view->gameObject()->rect()->worldRect();
            // With y up, a row's top is y + h. Row 3 at p = 333.3 has its top at 1210 - (300 -
            // 333.3) = 1243.3, partly above the list. The tolerance leaves room for float rounding
            // at offsets near a million.
            ASSERT_NEAR(at.y + at.h, kTop - (row * 100.0f - p), 0.05f);
            ASSERT_FLOAT_EQ(at.h, 100.0f);
            ASSERT_FLOAT_EQ(at.w, 600.0f);
        }
    }
    // 500 units of rows of 100 are five rows; cut at both ends, six.
    EXPECT_EQ(list->cellViewsMade(), 6u);
}

TEST_F(ScrollFixture, RowsOfDifferentSizesAreFoundByTheirOffsets) {
    source->sizes = [](int i) { return i % 2 == 0 ? 50.0f : 150.0f; };  // pairs of 200
    showRows(100);
    list->setScrollPosition(1010.0f);  // row 10 starts at 1000, row 11 at 1050
    run.step();
    // 1010..1510 covers rows 10 (1000..1050) to 15 (1450..1600).
    EXPECT_EQ(shownRows(), range(10, 15));
    // 100 rows are 50 pairs of 200.
    EXPECT_FLOAT_EQ(list->contentSize(), 10'000.0f);
}

TEST_F(ScrollFixture, ReloadAsksTheSourceAgainForEveryVisibleRowAndClampsThePosition) {
    showRows(20);
    list->setScrollPosition(10'000.0f);
    run.step();
    // The furthest position is 20 * 100 - 500, which leaves the last five rows in view.
    EXPECT_FLOAT_EQ(list->scrollPosition(), 1500.0f);
    EXPECT_EQ(shownRows(), range(15, 19));

    source->count = 3;
    source->generation = "second";
    // Takes effect without a step. Three rows make 300 units, less than the list's 500, so the
    // only position left is 0.
    list->ReloadData();
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0.0f);
    EXPECT_EQ(shownRows(), range(0, 2));
    for (engine::ScrollCellView* view : list->visibleCellViews()) {
        EXPECT_EQ(static_cast<TestRow*>(view)->generation, "second");
    }
    // The views that went out of use wait switched off; no new ones were needed.
    EXPECT_EQ(list->cellViewsMade(), 5u);
    int waiting = 0;
    for (const auto& child : list->content()->children()) {
        waiting += child->activeSelf() ? 0 : 1;
    }
    EXPECT_EQ(waiting, 2);

    // A source that goes away leaves an empty list.
    source->destroy();
    // Destruction is carried out by the frame, so the step has to come before the reload for the
    // list to find its source gone.
    run.step();
    list->ReloadData();
    EXPECT_TRUE(shownRows().empty());
    EXPECT_EQ(list->numberOfCells(), 0);
}

TEST_F(ScrollFixture, ADragMovesTheRowsThenGlidesSlowerUntilItStopsInsideTheEnds) {
    showRows(20);
    pointer(PointerEvent::Phase::Down, kCentre);
    run.step();
    for (int i = 1; i <= 5; ++i) {
        // Moving the pointer up scrolls forwards, by as much as the pointer moves: five moves of
        // 60 give 300.
        pointer(PointerEvent::Phase::Move, {kCentre.x, kCentre.y + 60.0f * static_cast<float>(i)});
        run.step();
    }
    EXPECT_FLOAT_EQ(list->scrollPosition(), 300.0f);
    EXPECT_TRUE(list->dragging());
    pointer(PointerEvent::Phase::Up, {kCentre.x, kCentre.y + 300.0f});
    run.step();
    EXPECT_FALSE(list->dragging());
    EXPECT_GT(list->velocity(), 0.0f);

    float before = list->scrollPosition();
    float lastStep = 1e9f;
    // Ends as soon as the velocity is 0, because a frame at rest has a step of 0 and would fail
    // the check that each step is above 0.
    for (int i = 0; i < 20 && list->velocity() > 0.0f; ++i) {
        run.step();
        const float step = list->scrollPosition() - before;
        EXPECT_GT(step, 0.0f);
        EXPECT_LT(step, lastStep);  // slower every frame
        lastStep = step;
        before = list->scrollPosition();
    }
    run.step(120);
    // Compared with exactly 0: the glide has to end, not just become too slow to notice.
    EXPECT_EQ(list->velocity(), 0.0f);
    EXPECT_GT(list->scrollPosition(), 300.0f);
    EXPECT_LE(list->scrollPosition(), list->maxScrollPosition());

    // A fast fling far past the end stops at the end.
    pointer(PointerEvent::Phase::Down, kCentre);
    // The whole fling falls into one frame, so the 480 units make a high release speed and the
    // glide carries on to the end at 1500.
    pointer(PointerEvent::Phase::Move, {kCentre.x, kCentre.y + 480.0f});
    pointer(PointerEvent::Phase::Up, {kCentre.x, kCentre.y + 480.0f});
    run.step(90);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 1500.0f);
    EXPECT_EQ(shownRows(), range(15, 19));

    // Pulling down past the start stops at 0.
    pointer(PointerEvent::Phase::Down, kCentre);
    // 5000 units back is more than the 1500 there are to go.
    pointer(PointerEvent::Phase::Move, {kCentre.x, kCentre.y - 5000.0f});
    pointer(PointerEvent::Phase::Up, {kCentre.x, kCentre.y - 5000.0f});
    run.step(60);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0.0f);
}

TEST_F(ScrollFixture, OnlyPressesOnTheListAndNotBelowABlockingImageDragIt) {
    showRows(20);
    // Beside the list.
    pointer(PointerEvent::Phase::Down, {100.0f, 960.0f});
    pointer(PointerEvent::Phase::Move, {100.0f, 1260.0f});
    pointer(PointerEvent::Phase::Up, {100.0f, 1260.0f});
    run.step(5);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0.0f);

    // A dimming panel over the list takes the press, the wheel and the keys.
    auto& dim = canvas->createChild("Dim");
    auto& rect = dim.addComponent<engine::LayoutRect>();
    rect.setAnchors({0, 0}, {1, 1});
    rect.setSizeDelta({0, 0});
    // Dim is a later child of the canvas than the list, so it lies on top. If it let the drag, the
    // wheel or the End key through, the position would leave 0.
    dim.addComponent<engine::Image>().setBlocksTaps(true);
    pointer(PointerEvent::Phase::Down, kCentre);
    pointer(PointerEvent::Phase::Move, {kCentre.x, kCentre.y + 300.0f});
    run.runtime().input().queueWheel(kCentre, -2.0f);
    run.key(engine::Key::End);
    run.step(5);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0.0f);

    // Switched off mid-drag, the list forgets the drag.
    dim.setActive(false);
    pointer(PointerEvent::Phase::Down, kCentre);
    run.step();
    EXPECT_TRUE(list->dragging());
    list->gameObject()->setActive(false);
    run.step();
    list->gameObject()->setActive(true);
    // The pointer was never released, so a drag still remembered from before would scroll by 300
    // here.
    pointer(PointerEvent::Phase::Move, {kCentre.x, kCentre.y + 300.0f});
    run.step();
    EXPECT_FALSE(list->dragging());
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0.0f);
}

TEST_F(ScrollFixture, WheelAndKeysScrollByTheirSteps) {
    showRows(20);
    // One notch is 120 units, and negative notches scroll forwards: -2 gives 240.
    list->wheelStep = 120.0f;
    struct Case {
        const char* what;
        std::function<void()> input;
        float expected;
    };
    // This and wheel return closures, so an input is queued when its case runs and not while the
    // table is being built.
    auto key = [this](engine::Key k) { return [this, k] { run.key(k); }; };
    auto wheel = [this](Vec2 at, float notches) {
        return [this, at, notches] { run.runtime().input().queueWheel(at, notches); };
    };
    // The cases share one list and their order matters, since each starts where the last one
    // ended. A page is the list's height: 120 + 500 = 620, and 1500 - 500 = 1000.
    const std::vector<Case> cases = {
        {"wheel towards the player", wheel(kCentre, -2.0f), 240.0f},
        {"wheel away", wheel(kCentre, 1.0f), 120.0f},
        {"wheel beside the list", wheel({100.0f, 960.0f}, -3.0f), 120.0f},
        {"arrows are the keyboard cursor's", key(engine::Key::Down), 120.0f},
        {"page down", key(engine::Key::PageDown), 620.0f},
        {"end", key(engine::Key::End), 1500.0f},
        {"page down at the end", key(engine::Key::PageDown), 1500.0f},
        {"page up", key(engine::Key::PageUp), 1000.0f},
        {"home", key(engine::Key::Home), 0.0f},
        {"wheel away at the start", wheel(kCentre, 4.0f), 0.0f},
    };
    for (const Case& c : cases) {
        c.input();
        run.step();
        EXPECT_FLOAT_EQ(list->scrollPosition(), c.expected) << c.what;
    }
}

TEST_F(ScrollFixture, AMaskClipsRowsToTheListForDrawingAndTaps) {
    list->gameObject()->addComponent<engine::RectMask>();
    source->withButtons = true;
    showRows(20);
    list->setScrollPosition(50.0f);  // row 0 half above the list, row 5 half below
    run.step();
    ASSERT_EQ(shownRows(), range(0, 5));

    std::vector<engine::DrawItem> items;
    engine::collectDrawList(run.scene(), items);
    int rows = 0;
    for (const engine::DrawItem& item : items) {
        // The rows hold the only images in this scene, so counting image items counts the rows
        // drawn.
        if (item.kind != engine::DrawItem::Kind::Image) {
            continue;
        }
        ++rows;
        EXPECT_TRUE(item.clipped);
        EXPECT_EQ(item.clip, (engine::Rect{240.0f, 710.0f, 600.0f, 500.0f}));
    }
    EXPECT_EQ(rows, 6);

    // Row 0 reaches from 1160 to 1260: only its part inside the list takes taps.
    run.tap({540.0f, 1240.0f});
    run.step();
    EXPECT_TRUE(source->taps.empty());
    run.tap({540.0f, 1190.0f});
    run.step();
    EXPECT_EQ(source->taps, std::vector<int>{0});

    // A drag that starts on a row's button still scrolls the list.
    pointer(PointerEvent::Phase::Down, {540.0f, 1190.0f});
    // 100 units up from position 50 makes 150. The pointer ends at 1290, above the list, and the
    // drag still counts because it began inside.
    pointer(PointerEvent::Phase::Move, {540.0f, 1290.0f});
    run.step();
    EXPECT_FLOAT_EQ(list->scrollPosition(), 150.0f);
}

}  // namespace
