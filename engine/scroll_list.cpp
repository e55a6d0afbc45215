/*
 * Keeps views just for the rows that overlap the viewport and hands them on as the list scrolls.
 * ReloadData turns the source's row sizes into the running sums in offsets_, setScrollPosition
 * clamps the position and moves the content, and layout() searches offsets_ for the visible rows
 * and moves views between shown_ and waiting_. Scrolling merely sets needsLayout_, so update()
 * handles all input first and lays out at most once. The sizes are cached: a change in the
 * source's data shows after the next ReloadData.
 */
#include "engine/scroll_list.hpp"

#include <algorithm>
#include <cmath>

#include "engine/game_object.hpp"
#include "engine/hit_test.hpp"
#include "engine/layout_rect.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/time.hpp"

namespace engine {
namespace {

// Below this speed (units per second) a released drag stops.
constexpr float kStopSpeed = 1.0f;

// Pins a rectangle to its parent's top edge at full width. y grows upwards, so a row that starts
// 300 units down gets an anchored y of -300.
void placeTopStretched(LayoutRect& rect, float top, float height) {
    rect.setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rect.setPivot({0.5f, 1.0f});
    rect.setSizeDelta({0.0f, height});
    rect.setAnchoredPosition({0.0f, -top});
}

}  // namespace

void ScrollList::awake() {
    ensureContent();
}

// Called from several places because a data source may be set, and rows requested, before awake()
// has run.
void ScrollList::ensureContent() {
    if (content_ || gameObject() == nullptr) {
        return;
    }
    GameObject& content = gameObject()->createChild("Content");
    auto& rect = content.addComponent<LayoutRect>();
    placeTopStretched(rect, 0.0f, 0.0f);
    content_ = Handle<GameObject>(&content);
}

void ScrollList::clearDataSource() {
    sourceOwner_.reset();
    source_ = nullptr;
    // With no source the count is 0: the shown views go to waiting, the content shrinks to nothing
    // and the position returns to 0.
    ReloadData();
}

float ScrollList::viewportHeight() const {
    const LayoutRect* rect = gameObject() != nullptr ? gameObject()->rect() : nullptr;
    return rect != nullptr ? rect->height() : 0.0f;
}

// Content of 1000 in a viewport of 400 gives 600; content shorter than the viewport gives 0. The
// floor of 0 also keeps the bounds of std::clamp in setScrollPosition in order.
float ScrollList::maxScrollPosition() const {
    return std::max(0.0f, contentSize() - viewportHeight());
}

void ScrollList::ReloadData() {
    ensureContent();
    // Every view goes back to waiting, so the source fills the visible rows afresh.
    for (Shown& shown : shown_) {
        if (ScrollCellView* view = shown.view.get()) {
            recycle(*view);
        }
    }
    shown_.clear();
    offsets_.clear();
    ScrollListDataSource* source = dataSource();
    const int count = source != nullptr ? std::max(0, source->GetNumberOfCells(*this)) : 0;
    offsets_.reserve(static_cast<std::size_t>(count) + 1);
    float top = 0.0f;
    // One entry more than there are rows: sizes 100 and 50 give {0, 100, 150}. So row i ends at
    // offsets_[i + 1], and the last entry is the content's size.
    offsets_.push_back(top);
    for (int i = 0; i < count; ++i) {
        const float size = source->GetCellViewSize(*this, i);
        // Negative, NaN or infinite sizes count as 0. The offsets must not decrease, or the binary
        // searches in layout() would fail.
        top += std::isfinite(size) && size > 0.0f ? size : 0.0f;
        offsets_.push_back(top);
    }
    if (GameObject* content = content_.get()) {
        if (LayoutRect* rect = content->rect()) {
            rect->setSizeDelta({0.0f, top});
        }
    }
    // Comes after the offsets are rebuilt, as the limit depends on them: at position 250, content
    // that shrank to 300 in a viewport of 200 pulls the list back to 100.
    setScrollPosition(position_);
    // Called directly instead of waiting for update(), so the visible rows are in place when
    // ReloadData returns.
    layout();
}

void ScrollList::setScrollPosition(float position) {
    const float clamped =
        std::clamp(std::isfinite(position) ? position : 0.0f, 0.0f, maxScrollPosition());
    if (clamped != position_) {
        position_ = clamped;
        needsLayout_ = true;
    }
    if (GameObject* content = content_.get()) {
        if (LayoutRect* rect = content->rect();
            rect != nullptr && rect->anchoredPosition().y != position_) {
            rect->setAnchoredPosition({0.0f, position_});
        }
    }
}

void ScrollList::move(float delta) {
    const float before = position_;
    setScrollPosition(position_ + delta);
    // At an end the list stops instead of pressing on.
    if (position_ == before && delta != 0.0f) {
        velocity_ = 0.0f;
    }
}

ScrollCellView* ScrollList::GetCellView(const Template& cellTemplate) {
    ensureContent();
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        ScrollCellView* view = it->get();
        // Templates are told apart by address, so a source must pass the same Template object each
        // time for its views to be reused.
        if (view != nullptr && view->template_ == &cellTemplate) {
            waiting_.erase(it);
            view->gameObject()->setActive(true);
            return view;
        }
    }
    // Handles of destroyed views are swept out only when no waiting view fits, just before a new
    // one is made.
    std::erase_if(waiting_, [](const Handle<ScrollCellView>& h) { return !h.live(); });
    Scene* owner = scene();
    GameObject* made =
        owner != nullptr ? owner->instantiate(cellTemplate, content_.get()) : nullptr;
    if (made == nullptr) {
        logError("ScrollList: the row template made nothing");
        return nullptr;
    }
    auto* view = made->getComponent<ScrollCellView>();
    // The row view may sit on the template's top object or on one of its children.
    if (view == nullptr) {
        view = made->getComponentInChildren<ScrollCellView>();
    }
    if (view == nullptr) {
        logError("ScrollList: the row template has no row view");
        made->destroy();
        return nullptr;
    }
    ++made_;
    view->template_ = &cellTemplate;
    return view;
}

void ScrollList::recycle(ScrollCellView& view) {
    view.dataIndex_ = -1;
    view.cellIndex_ = -1;
    // Switched off but kept, so reuse needs no new objects. The template_ mark stays, for
    // GetCellView to match.
    view.gameObject()->setActive(false);
    waiting_.emplace_back(&view);
}

void ScrollList::placeRow(ScrollCellView& view, int dataIndex, int cellIndex) {
    view.dataIndex_ = dataIndex;
    view.cellIndex_ = cellIndex;
    GameObject* object = view.gameObject();
    // A source may return a view that was made elsewhere; it has to be under Content to scroll
    // with the rows.
    if (object->parent() != content_.get()) {
        object->setParent(content_.get(), false);
    }
    if (LayoutRect* rect = object->rect()) {
        const auto i = static_cast<std::size_t>(dataIndex);
        // With offsets {0, 100, 150}, row 1 gets top 100 and height 50. The extra last entry makes
        // i + 1 valid for the last row.
        placeTopStretched(*rect, offsets_[i], offsets_[i + 1] - offsets_[i]);
    }
    object->setActive(true);
}

void ScrollList::layout() {
    // Cleared first, so a scroll requested by the source during this pass is kept for the next
    // update().
    needsLayout_ = false;
    laidOutHeight_ = viewportHeight();
    ScrollListDataSource* source = dataSource();
    const int count = numberOfCells();
    // The rows that overlap the viewport [position, position + height).
    int first = 0;
    // An empty range: with no source or no rows, the shown views are recycled and the fill loop
    // does not run.
    int last = -1;
    if (source != nullptr && count > 0) {
        // With offsets {0, 100, 200, 300}, position 100 and height 150, the bottom is 250. The
        // first row end above 100 is 200, giving row 1; the tops below 250 end with 200, giving
        // row 2. Row 0 ends exactly at the viewport's top and is left out.
        const float top = position_;
        const float bottom = position_ + viewportHeight();
        // The first row whose bottom is below the viewport's top.
        first = static_cast<int>(std::upper_bound(offsets_.begin() + 1, offsets_.end(), top) -
                                 (offsets_.begin() + 1));
        // The last row whose top is above the viewport's bottom.
        last = static_cast<int>(std::lower_bound(offsets_.begin(), offsets_.end() - 1, bottom) -
                                offsets_.begin()) -
               1;
        first = std::min(first, count);
        last = std::min(last, count - 1);
    }
    // Views of rows that left the viewport wait for reuse first, so the rows coming in take them.
    std::vector<Shown> kept;
    kept.reserve(shown_.size());
    for (Shown& shown : shown_) {
        ScrollCellView* view = shown.view.get();
        if (view == nullptr) {
            continue;
        }
        if (shown.dataIndex < first || shown.dataIndex > last) {
            recycle(*view);
        } else {
            kept.push_back(shown);
        }
    }
    shown_ = std::move(kept);
    for (int i = first; i <= last; ++i) {
        const int cellIndex = i - first;
        auto found = std::find_if(shown_.begin(), shown_.end(),
                                  [i](const Shown& s) { return s.dataIndex == i; });
        if (found != shown_.end()) {
            if (ScrollCellView* view = found->view.get()) {
                // A row that stays on screen still changes place: when the first visible row goes
                // from 3 to 4, row 5 moves from place 2 to 1.
                view->cellIndex_ = cellIndex;
            }
            continue;
        }
        ScrollCellView* view = source->GetCellView(*this, i, cellIndex);
        // The row stays blank and is not entered in shown_, so the next layout asks the source for
        // it again.
        if (view == nullptr || !Handle<ScrollCellView>(view).live()) {
            continue;
        }
        placeRow(*view, i, cellIndex);
        shown_.push_back({i, Handle<ScrollCellView>(view)});
    }
    // Scrolling back appends earlier rows after later ones; sorting restores the top-down order
    // that visibleCellViews returns.
    std::sort(shown_.begin(), shown_.end(),
              [](const Shown& a, const Shown& b) { return a.dataIndex < b.dataIndex; });
}

std::vector<ScrollCellView*> ScrollList::visibleCellViews() const {
    std::vector<ScrollCellView*> views;
    views.reserve(shown_.size());
    for (const Shown& shown : shown_) {
        if (ScrollCellView* view = shown.view.get()) {
            views.push_back(view);
        }
    }
    return views;
}

void ScrollList::handleInput() {
    Runtime* runtime = Runtime::current();
    if (runtime == nullptr) {
        return;
    }
    const InputState& input = runtime->input();
    const Scene& world = runtime->scene();
    // Converts pointer travel into list units: at a scale of 0.5, a travel of 10 scrolls by 20. A
    // scale of 0 or less falls back to 1, which avoids dividing by zero.
    const float scale = [&] {
        const LayoutRect* rect = gameObject()->rect();
        const float s = rect != nullptr ? rect->worldScale().y : 1.0f;
        return s > 0.0f ? s : 1.0f;
    }();
    float dragged = 0.0f;
    bool released = false;
    for (const PointerEvent& event : input.pointerEvents()) {
        switch (event.phase) {
            case PointerEvent::Phase::Down:
                // The drag belongs to the list under the pointer at the press. Later moves are
                // followed wherever they go, without another hit test.
                if (findScrollTarget(world, event.position) == this) {
                    dragging_ = true;
                    velocity_ = 0.0f;
                    lastPointer_ = event.position;
                }
                break;
            case PointerEvent::Phase::Move:
            case PointerEvent::Phase::Up:
                if (dragging_) {
                    // The pointer moving up pulls the content up, towards later rows.
                    dragged += (event.position.y - lastPointer_.y) / scale;
                    lastPointer_ = event.position;
                    // The travel of the final event is counted above before the drag ends.
                    if (event.phase == PointerEvent::Phase::Up) {
                        dragging_ = false;
                        released = true;
                    }
                }
                break;
            case PointerEvent::Phase::Leave:
                break;
        }
    }
    const float dt = Time::deltaTime();
    // Also runs while the pointer is held still: a travel of 0 then wears the speed down, so
    // letting go after a pause does not fling the list.
    if (dragged != 0.0f || dragging_ || released) {
        move(dragged);
        if (dt > 0.0f) {
            // The speed follows the pointer, smoothed over a few frames.
            const float current = dragged / dt;
            // With dt 0.02 and a travel of 10, the current speed is 500 and the weight 0.2, so a
            // speed of 0 becomes 100. The cap of 1 prevents overshooting when a frame lasts longer
            // than 0.1 s.
            velocity_ += (current - velocity_) * std::min(1.0f, dt * 10.0f);
        }
    }
    for (const WheelEvent& wheel : input.wheelEvents()) {
        if (findScrollTarget(world, wheel.position) == this) {
            velocity_ = 0.0f;
            // Positive notches scroll back towards the first row, by wheelStep units each.
            move(-wheel.notches * wheelStep);
        }
    }
    if (keyboardScrolling) {
        const float page = viewportHeight();
        const std::pair<Key, float> keys[] = {{Key::PageUp, -page},
                                              {Key::PageDown, page},
                                              {Key::Home, -contentSize()},
                                              {Key::End, contentSize()}};
        bool any = false;
        for (const auto& key : keys) {
            any = any || input.keyDown(key.first);
        }
        const LayoutRect* rect = gameObject()->rect();
        if (any && rect != nullptr && findScrollTarget(world, rect->worldRect().center()) == this) {
            velocity_ = 0.0f;
            for (const auto& [key, delta] : keys) {
                if (input.keyDown(key)) {
                    move(delta);
                }
            }
        }
    }
    // The frame of the release has already moved by the drag, so the glide begins in the next one.
    if (!dragging_ && !released && velocity_ != 0.0f && dt > 0.0f) {
        move(velocity_ * dt);
        // The power makes the slowdown independent of the frame rate: at 0.135, two steps of 0.5 s
        // multiply the speed by about 0.367 each, together 0.135.
        velocity_ *= std::pow(decelerationRate, dt);
        // Repeated multiplication would take very long to reach 0, and until then
        // updatesWithoutInput() would keep asking for frames.
        if (std::fabs(velocity_) < kStopSpeed) {
            velocity_ = 0.0f;
        }
    }
}

void ScrollList::update() {
    if (gameObject() == nullptr) {
        return;
    }
    handleInput();
    // A new viewport height moves the scroll limit, so the position is clamped again before the
    // rows are chosen. laidOutHeight_ starts at -1, which makes the first update differ.
    if (viewportHeight() != laidOutHeight_) {
        setScrollPosition(position_);
        needsLayout_ = true;
    }
    if (needsLayout_) {
        layout();
    }
}

void ScrollList::onDisable() {
    // A drag or a glide does not survive the list being switched off.
    dragging_ = false;
    velocity_ = 0.0f;
}

}  // namespace engine
