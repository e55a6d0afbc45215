#pragma once

#include <string>
#include <vector>

#include "engine/sdl/scene_dump_format.hpp"

namespace engine {
class Scene;
}

namespace engine::sdl {

// One entry per object of the scene in tree order, inactive ones included: its path, whether it
// is active in the hierarchy, its rectangle on the canvas (origin top-left, y down) and what its
// widgets show.
std::vector<DumpEntry> collectSceneDump(const Scene& scene);

// The whole dump document for `frame`.
std::string sceneDumpJson(const Scene& scene, long long frame);

}  // namespace engine::sdl
