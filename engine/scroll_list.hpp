#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/template.hpp"

namespace engine {

class GameObject;
class LayoutRect;
class ScrollList;

// The base of a row view of a ScrollList. A row view is made from a template and reused for other
// rows once it scrolls out of sight, so everything it shows must come from RefreshCellView.
class ScrollCellView : public Component {
  public:
    // Writes the row this view shows into its widgets.
    virtual void RefreshCellView() {}

    // The row this view shows (-1 while it waits for reuse) and its place among the views on
    // screen (0 for the first).
    int dataIndex() const { return dataIndex_; }
    int cellIndex() const { return cellIndex_; }

  private:
    friend class ScrollList;
    int dataIndex_ = -1;
    int cellIndex_ = -1;
    const Template* template_ = nullptr;
};

// What a ScrollList shows: the number of rows, each row's size along the list and each row's
// view (made or reused through ScrollList::GetCellView).
class ScrollListDataSource {
  public:
    virtual ~ScrollListDataSource() = default;
    virtual int GetNumberOfCells(ScrollList& scroller) = 0;
    virtual float GetCellViewSize(ScrollList& scroller, int dataIndex) = 0;
    virtual ScrollCellView* GetCellView(ScrollList& scroller, int dataIndex, int cellIndex) = 0;
};

// A vertical list that makes views only for the rows that can be seen, and reuses a view that
// scrolled out of sight for the next row that comes into sight. The list's rectangle is the
// viewport; rows are laid out top down in its child "Content", which moves as the list scrolls.
//
// - setDataSource (any component that is also a ScrollListDataSource) and ReloadData ask the
//   source again for the number of rows and their sizes, and for the views on screen.
// - Scrolling: a drag that starts on the list (mouse or finger; rows' buttons do not stop it),
//   the mouse wheel over the list, and the keys PageUp, PageDown, Home and End while the list is
//   the topmost one at its centre (the arrows are the keyboard cursor's). A released drag goes on
//   with its speed and slows down (the speed is multiplied by decelerationRate every second); the
//   position is clamped to the content at both ends.
// - The list clips nothing by itself: put a RectMask on its object, so rows that are partly
//   scrolled out show only inside it (and are tapped only there).
class ScrollList : public Component {
  public:
    ScrollList() : Component(Kind::Scroller) {}

    // Becomes the list's data source and reloads. The source must outlive nothing: the list
    // holds it through a handle and shows no rows once it is gone.
    template <class T>
    void setDataSource(T* source) {
        static_assert(std::is_base_of_v<Component, T> &&
                      std::is_base_of_v<ScrollListDataSource, T>);
        sourceOwner_ = Handle<Component>(source);
        source_ = source;
        ReloadData();
    }
    void clearDataSource();
    bool hasDataSource() const { return dataSource() != nullptr; }

    // Asks the data source again for everything; keeps the scroll position where it can.
    void ReloadData();

    // For the data source's GetCellView: a view made from `cellTemplate`, reused when one made
    // from the same template is waiting, made (under Content) otherwise. nullptr when the
    // template makes no object with a ScrollCellView.
    ScrollCellView* GetCellView(const Template& cellTemplate);

    // How far the content is scrolled: 0 shows the first row at the top.
    float scrollPosition() const { return position_; }
    void setScrollPosition(float position);
    float maxScrollPosition() const;
    float contentSize() const { return offsets_.empty() ? 0.0f : offsets_.back(); }
    float velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }
    int numberOfCells() const {
        return static_cast<int>(offsets_.empty() ? 0 : offsets_.size() - 1);
    }

    // The views showing rows now, top down, and every view the list ever made.
    std::vector<ScrollCellView*> visibleCellViews() const;
    std::size_t cellViewsMade() const { return made_; }

    GameObject* content() const { return content_.get(); }

    // Speed kept per second after a drag is released (0.135: most of it is gone in a second).
    float decelerationRate = 0.135f;
    // Units moved per wheel notch; PageUp/PageDown move one viewport.
    float wheelStep = 160.0f;
    bool keyboardScrolling = true;

  protected:
    void awake() override;
    void update() override;
    // Only a glide or a pending layout needs frames without input.
    bool updatesWithoutInput() const override { return velocity_ != 0.0f || needsLayout_; }
    void onDisable() override;

  private:
    struct Shown {
        int dataIndex;
        Handle<ScrollCellView> view;
    };

    ScrollListDataSource* dataSource() const { return sourceOwner_.live() ? source_ : nullptr; }
    float viewportHeight() const;
    void ensureContent();
    void handleInput();
    void move(float delta);
    void layout();
    void recycle(ScrollCellView& view);
    void placeRow(ScrollCellView& view, int dataIndex, int cellIndex);

    Handle<Component> sourceOwner_;
    ScrollListDataSource* source_ = nullptr;
    Handle<GameObject> content_;
    std::vector<float> offsets_;  // offsets_[i] is the top of row i; the last entry is the total
    std::vector<Shown> shown_;
    std::vector<Handle<ScrollCellView>> waiting_;
    std::size_t made_ = 0;
    float position_ = 0.0f;
    float velocity_ = 0.0f;
    bool dragging_ = false;
    Vec2 lastPointer_{};
    float laidOutHeight_ = -1.0f;
    bool needsLayout_ = true;
};

}  // namespace engine
