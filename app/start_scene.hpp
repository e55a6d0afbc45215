#pragma once

namespace engine {
class Scene;
}

namespace app {

// Builds the scene the program starts with on the root object "Canvas". Until the menu exists it
// is a title screen: the game's name, a short line and a row of coloured balls, centred.
void buildStartScene(engine::Scene& scene);

}  // namespace app
