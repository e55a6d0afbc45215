#pragma once

#include "engine/template.hpp"

// The effect played where a ball is removed: a short burst of soft sparks. Its sizes, speeds
// and fall are those of the phone's board times `boardScale` (the board's cell over the
// phone's), so the sparks cover as many balls on every board.
engine::Template makeDestroyEffectTemplate(float boardScale = 1.0f);
