#pragma once

#include <vector>

#include "engine/math.hpp"
#include "engine/picture.hpp"

namespace engine {

class Scene;
class TextLabel;
class ParticleEffect;

// One thing to draw, in back-to-front order. Rectangles are canvas units, y up, origin at the
// canvas' lower-left corner; `color` already carries tint and group opacity.
struct DrawItem {
    enum class Kind { Image, Text, Particles };
    Kind kind = Kind::Image;
    Rect rect;
    Color color;
    const Picture* picture = nullptr;           // Image: nullptr draws plain colour
    const TextLabel* text = nullptr;            // Text
    const ParticleEffect* particles = nullptr;  // Particles: positions relative to origin()
    float opacity = 1.0f;                       // group opacity (Text, Particles)
    // Set below a RectMask: only the part inside `clip` (canvas units) shows.
    bool clipped = false;
    Rect clip;
    // Extra scale of the drawing (a held button's subtree is drawn a little smaller); `rect`
    // already carries it, and text is drawn that much smaller.
    float scale = 1.0f;
};

// Fills `out` (cleared first) with what is visible: enabled images, labels and playing particle
// effects on active objects under enabled canvases, in tree order. Items below a RectMask carry
// its clip; nothing is collected below a mask whose clip is empty.
void collectDrawList(const Scene& scene, std::vector<DrawItem>& out);

// The colour a button's image is drawn in while the mouse rests over it.
Color hoverColor(Color color);

}  // namespace engine
