#include "tests/support/process_state.hpp"

#include "common/instance_registry.hpp"
#include "common/texts.hpp"
#include "scene/layer_links.hpp"

namespace test_support {

void startProcessAfresh() {
    single_instance::resetAllForTests();
    // A new process shows the game in Korean until a language is chosen.
    texts::setCurrent(texts::Language::Korean);
    // The layers' links are the program's own wiring, not state a process starts without: the
    // scene makes them, and test scenes that place only some managers need them too.
    game_scene::linkLayers();
}

}  // namespace test_support
