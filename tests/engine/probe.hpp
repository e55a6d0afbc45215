/*
 * Provides a component whose callbacks append lines to a caller's vector; awake, start and update
 * then also run an optional function, so a test can act from inside a step as well as see its
 * order.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/time.hpp"

namespace engine_test {

// Records its lifecycle steps as "<name>.<step>@<frame>" lines in a shared journal.
class Probe : public engine::Component {
  public:
    // The journal is borrowed, not owned, and must outlive the probe.
    Probe(std::vector<std::string>* journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}

    std::function<void()> onUpdate;
    std::function<void()> onStart;
    std::function<void()> onAwake;

  protected:
    void awake() override {
        note("awake");
        if (onAwake) {
            onAwake();
        }
    }
    void start() override {
        note("start");
        if (onStart) {
            onStart();
        }
    }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void update() override {
        // Written before the hook runs, so the step is on record even when the hook throws.
        note("update");
        if (onUpdate) {
            onUpdate();
        }
    }
    void onApplicationQuit() override { note("quit"); }
    void onDestroy() override { note("destroy"); }

  private:
    void note(const char* step) {
        journal_->push_back(name_ + "." + step + "@" + std::to_string(engine::Time::frameCount()));
    }

    std::vector<std::string>* journal_;
    std::string name_;
};

}  // namespace engine_test
