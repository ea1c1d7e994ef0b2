#pragma once
// Paints one manifest picture: the shape named in its shape column, in its
// colour, with its label where the shape leaves room for one. Pictures of a
// world section are painted on a canvas that refuses text, and painting one
// fails if its painter so much as tried to write.
#include <string>
#include <vector>

#include "assets/Canvas.h"
#include "assets/Manifest.h"
#include "assets/Outline.h"

namespace velvo_assets {

// Paints `entry` on a transparent canvas of the canvas's size. False (with
// `error`) for an unknown shape, a bad parameter or a label that has no room.
bool paintPicture(const ManifestEntry& entry, Canvas& canvas, std::string& error);

// The convex pieces of a picture that has a body in the shape file (shapes
// "gun", "helmet", "vest"). False for any other shape.
bool pictureOutline(const ManifestEntry& entry, Outline& out, std::string& error);

// Every shape name the painter knows, for messages.
std::vector<std::string> knownShapes();

} // namespace velvo_assets
