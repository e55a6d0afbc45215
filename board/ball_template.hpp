#pragma once

#include <vector>

#include "engine/picture.hpp"
#include "engine/template.hpp"

// The ball object the pool copies: a layout rectangle (pivot in the middle), an image showing
// the colour picture, a button on that image whose click calls ColoredBall::ballClicked, and the
// ColoredBall with the six colour pictures.
engine::Template makeBallTemplate(std::vector<engine::PicturePtr> colorSprites);

// The six generated ball pictures, by colour number, as engine pictures.
std::vector<engine::PicturePtr> makeBallSprites();
