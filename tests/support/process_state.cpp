#include "tests/support/process_state.hpp"

#include "common/instance_registry.hpp"
#include "scene/layer_links.hpp"

namespace test_support {

void startProcessAfresh() {
    single_instance::resetAllForTests();
    // The layers' links are the program's own wiring, not state a process starts without: the
    // scene makes them, and test scenes that place only some managers need them too.
    game_scene::linkLayers();
}

}  // namespace test_support
