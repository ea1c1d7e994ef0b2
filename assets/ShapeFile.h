#pragma once
// The body shape file: an XML property list with one body per outlined
// picture, each a list of convex polygons in the picture's pixels relative to
// its centre (y up), multiplied by `unitsPerPixel`.
#include <string>
#include <vector>

#include "assets/Outline.h"

namespace velvo_assets {

struct ShapeBody {
    std::string name;  // the picture's file name without folder and extension
    Outline outline;
    int width = 0, height = 0;  // the picture's pixels
};

// Bodies are written in name order; the text is the same for the same input.
std::string shapeFileText(std::vector<ShapeBody> bodies, float unitsPerPixel);

// "guns/gun_8.png" → "gun_8".
std::string bodyNameOf(const std::string& picturePath);

} // namespace velvo_assets
