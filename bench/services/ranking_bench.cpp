// Targets: a list of 10,000 rows scrolled for 300 frames keeps a constant number of row views
// and costs under 0.1 ms a frame headless; storing a finished game's score plus a fetch of the
// 100 best rows under 1 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/canvas.hpp"
#include "engine/headless_runner.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "engine/scroll_list.hpp"
#include "engine/text_label.hpp"
#include "services/local_score_store.hpp"

namespace {

class BenchRow : public engine::ScrollCellView {};

// 10,000 rows of 88 units, each view with a background and three labels like a ranking row.
class BenchSource : public engine::Component, public engine::ScrollListDataSource {
  public:
    engine::Template rowTemplate{[] {
        auto row = std::make_unique<engine::GameObject>("Row");
        row->addComponent<engine::LayoutRect>();
        row->addComponent<engine::Image>();
        for (const char* name : {"Rank", "Nickname", "Score"}) {
            engine::GameObject& label = row->createChild(name);
            label.addComponent<engine::LayoutRect>();
            label.addComponent<engine::TextLabel>();
        }
        row->addComponent<BenchRow>();
        return row;
    }};
    int GetNumberOfCells(engine::ScrollList&) override { return 10'000; }
    float GetCellViewSize(engine::ScrollList&, int) override { return 88.0f; }
    engine::ScrollCellView* GetCellView(engine::ScrollList& list, int dataIndex, int) override {
        engine::ScrollCellView* view = list.GetCellView(rowTemplate);
        const std::string text = std::to_string(dataIndex);
        for (auto* label : view->gameObject()->getComponentsInChildren<engine::TextLabel>()) {
            label->setText(text);
        }
        return view;
    }
};

// One headless frame of a 720 x 440 list being dragged through 10,000 rows; 300 frames a turn.
void ScrollTenThousandRows(benchmark::State& state) {
    engine::HeadlessRunner run;
    auto& canvas = run.scene().createRoot("Canvas");
    auto& rect = canvas.addComponent<engine::LayoutRect>();
    rect.setAnchors({0, 0}, {1, 1});
    rect.setSizeDelta({0, 0});
    canvas.addComponent<engine::Canvas>();
    canvas.addComponent<engine::PointerHitTester>();
    auto& object = canvas.createChild("List");
    object.addComponent<engine::LayoutRect>().setSizeDelta({720, 440});
    auto& list = object.addComponent<engine::ScrollList>();
    auto& source = canvas.addComponent<BenchSource>();
    run.load();
    list.setDataSource(&source);
    run.step();
    const engine::Vec2 centre{540.0f, 960.0f};
    std::size_t made = list.cellViewsMade();
    std::int64_t frames = 0;
    for (auto _ : state) {
        // 37 units a frame, towards the far end: rows cut at every offset, a new row every few
        // frames, and never a frame that stands still at an end.
        const float towards = list.scrollPosition() < list.maxScrollPosition() / 2 ? 37.0f : -37.0f;
        run.runtime().input().queuePointer(engine::PointerEvent::Phase::Down, centre);
        run.step();
        for (int f = 1; f < 300; ++f) {
            run.runtime().input().queuePointer(
                engine::PointerEvent::Phase::Move,
                {centre.x, centre.y + towards * static_cast<float>(f)});
            run.step();
        }
        run.runtime().input().queuePointer(engine::PointerEvent::Phase::Up, centre);
        frames += 300;
        if (list.cellViewsMade() != made && frames > 300) {
            state.SkipWithError("the list made more row views while scrolling");
            break;
        }
        made = list.cellViewsMade();
    }
    state.counters["row_views"] = static_cast<double>(list.cellViewsMade());
    state.counters["position"] = list.scrollPosition();
    state.counters["frame_us"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ScrollTenThousandRows)->Unit(benchmark::kMillisecond);

// A full table of 100 rows in the preference file of a data directory.
struct ScoreFile {
    std::filesystem::path dir;
    std::unique_ptr<LocalScoreStore> store;

    explicit ScoreFile(bool onDisk) {
        if (onDisk) {
            dir = std::filesystem::temp_directory_path() /
                  ("cb_bench_scores_" + std::to_string(getpid()));
            std::filesystem::remove_all(dir);
            { engine::SqlitePrefStore prefs(dir); }
            store = LocalScoreStore::OpenFile(dir / engine::SqlitePrefStore::kFileName);
        } else {
            store = std::make_unique<LocalScoreStore>();
        }
        for (int i = 0; i < 100; ++i) {
            store->Submit("scores/Easy", {"player", 1000 + i, 0, {}}, {});
        }
    }
    ~ScoreFile() {
        store.reset();
        if (!dir.empty()) {
            std::filesystem::remove_all(dir);
        }
    }
};

void StoreAScoreAndFetchTheBestHundred(benchmark::State& state) {
    ScoreFile file(state.range(0) != 0);
    int score = 0;
    std::size_t fetched = 0;
    for (auto _ : state) {
        file.store->Submit("scores/Easy", {"player", 1050 + (score++ % 100), 0, {}}, {});
        file.store->Fetch("scores/Easy", 100,
                          [&](bool, std::vector<ScoreEntry> rows) { fetched = rows.size(); });
    }
    if (fetched != 100) {
        state.SkipWithError("the fetch did not read 100 rows");
    }
}
// 0: the store in memory; 1: in the preference file on disk (each write is a synced transaction).
BENCHMARK(StoreAScoreAndFetchTheBestHundred)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
