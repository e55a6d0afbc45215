/*
 * Holds the ranking rows and serves them to a scroll list. Callers refill it with BeginAddData,
 * then AddData per row, then EndAddData, which reloads the list; the list in turn asks for the row
 * count, the size and the views.
 */
#include "services/ranking_list_controller.hpp"

#include <string>

#include "engine/game_object.hpp"

void RankingListController::start() {
    if (engine::ScrollList* list = scroller.get()) {
        list->setDataSource(this);
    }
    if (engine::GameObject* notice = emptyNotice.get()) {
        notice->setActive(data_.empty());
    }
}

// The list is not told of the change until EndAddData, so the sequence must be finished before it
// asks for cells again.
void RankingListController::BeginAddData() {
    data_.clear();
}

void RankingListController::AddData(const RankingMemberData& data) {
    data_.push_back(data);
}

void RankingListController::EndAddData() {
    if (engine::ScrollList* list = scroller.get()) {
        list->ReloadData();
    }
    if (engine::GameObject* notice = emptyNotice.get()) {
        notice->setActive(data_.empty());
    }
}

int RankingListController::GetNumberOfCells(engine::ScrollList& list) {
    (void)list;
    return static_cast<int>(data_.size());
}

float RankingListController::GetCellViewSize(engine::ScrollList& list, int dataIndex) {
    (void)list;
    (void)dataIndex;
    return cellSize;
}

engine::ScrollCellView* RankingListController::GetCellView(engine::ScrollList& list, int dataIndex,
                                                           int cellIndex) {
    (void)cellIndex;
    auto* view = dynamic_cast<RankingCellView*>(list.GetCellView(cellViewTemplate));
    // A view of another type becomes null in the cast and is returned as null. An index outside
    // the rows returns the view unfilled.
    if (view == nullptr || dataIndex < 0 || static_cast<std::size_t>(dataIndex) >= data_.size()) {
        return view;
    }
    view->gameObject()->setName("Cell " + std::to_string(dataIndex));
    view->SetData(data_[static_cast<std::size_t>(dataIndex)]);
    return view;
}
