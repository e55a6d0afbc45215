#pragma once

#include "engine/template.hpp"

// The effect played where a ball is removed: a short burst of soft sparks.
engine::Template makeDestroyEffectTemplate();
