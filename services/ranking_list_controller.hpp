#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/scroll_list.hpp"
#include "engine/template.hpp"
#include "services/ranking_cell_view.hpp"

// The data source of a ranking list: holds the rows and hands the scroll list a row view for
// each (made from cellViewTemplate, named "Cell " followed by the row's index).
class RankingListController : public engine::Component, public engine::ScrollListDataSource {
  public:
    std::vector<RankingMemberData> data_;
    // Set in the scene.
    engine::Handle<engine::ScrollList> scroller;
    engine::Template cellViewTemplate;
    float cellSize = 100.0f;
    // Shown instead of rows while there are none (optional).
    engine::Handle<engine::GameObject> emptyNotice;

    void BeginAddData();
    void AddData(const RankingMemberData& data);
    // Reloads the list.
    void EndAddData();

    int GetNumberOfCells(engine::ScrollList& scroller) override;
    float GetCellViewSize(engine::ScrollList& scroller, int dataIndex) override;
    engine::ScrollCellView* GetCellView(engine::ScrollList& scroller, int dataIndex,
                                        int cellIndex) override;

  protected:
    // Becomes the scroll list's data source (the list then reloads).
    void start() override;
};
