#include "services/score_store.hpp"

#include "services/local_score_store.hpp"

namespace {

std::unique_ptr<ScoreStore>& selected() {
    static std::unique_ptr<ScoreStore> store;
    return store;
}

}  // namespace

ScoreStore& ScoreStore::Current() {
    auto& store = selected();
    if (!store) {
        store = std::make_unique<LocalScoreStore>();
    }
    return *store;
}

void ScoreStore::Select(std::unique_ptr<ScoreStore> store) {
    selected() = std::move(store);
}
