/*
 * Installs the preference store, resets the process-wide state and only then builds the runner;
 * teardown drops the runner first and resets the state again while the store is still installed.
 */
#include "tests/flow/flow_scene.hpp"

#include "engine/layout_rect.hpp"
#include "tests/support/process_state.hpp"

namespace flow_test {

FlowScene::FlowScene() : FlowScene(std::make_unique<test_support::CountingPrefStore>()) {}

FlowScene::FlowScene(std::unique_ptr<engine::PrefStore> store) {
    // Kept as a plain pointer because ownership moves into prefs_ below.
    store_ = store.get();
    counting_ = dynamic_cast<test_support::CountingPrefStore*>(store_);
    prefs_ = std::make_unique<engine::ScopedPrefs>(std::move(store));
    test_support::startProcessAfresh();
    runner_ = std::make_unique<engine::HeadlessRunner>();
    root_ = &runner_->scene().createRoot("Root");
    root_->addComponent<engine::LayoutRect>();
}

FlowScene::~FlowScene() {
    runner_.reset();
    test_support::startProcessAfresh();
}

}  // namespace flow_test
