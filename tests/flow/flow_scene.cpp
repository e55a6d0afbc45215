#include "tests/flow/flow_scene.hpp"

#include "engine/layout_rect.hpp"
#include "flow/high_score_holder.hpp"
#include "persistence/save_controller.hpp"
#include "services/advertising_package.hpp"
#include "ui/screen_stack_controller.hpp"

namespace flow_test {

namespace {
void startPlainObjectsAfresh() {
    HighScoreHolder::resetForTests();
    SaveController::resetForTests();
    ScreenStackController::resetForTests();
    AdvertisingPackage::resetForTests();
}
}  // namespace

FlowScene::FlowScene() : FlowScene(std::make_unique<test_support::CountingPrefStore>()) {}

FlowScene::FlowScene(std::unique_ptr<engine::PrefStore> store) {
    store_ = store.get();
    counting_ = dynamic_cast<test_support::CountingPrefStore*>(store_);
    prefs_ = std::make_unique<engine::ScopedPrefs>(std::move(store));
    startPlainObjectsAfresh();
    runner_ = std::make_unique<engine::HeadlessRunner>();
    root_ = &runner_->scene().createRoot("Root");
    root_->addComponent<engine::LayoutRect>();
}

FlowScene::~FlowScene() {
    runner_.reset();
    startPlainObjectsAfresh();
}

}  // namespace flow_test
