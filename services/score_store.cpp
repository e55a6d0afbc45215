/*
 * Keeps the selected score store behind ScoreStore's static calls. The reset hook clears the
 * selection, so the next Current call makes a fresh local store.
 */
#include "services/score_store.hpp"

#include "common/instance_registry.hpp"
#include "services/local_score_store.hpp"
#include "services/selected_service.hpp"

namespace {

using Selected = SelectedService<ScoreStore, LocalScoreStore>;

const single_instance::ResetHook freshStore{[] { Selected::select(nullptr); }};

}  // namespace

ScoreStore& ScoreStore::Current() {
    return Selected::current();
}

void ScoreStore::Select(std::unique_ptr<ScoreStore> store) {
    Selected::select(std::move(store));
}
