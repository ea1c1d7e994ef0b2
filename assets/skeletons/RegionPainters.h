#pragma once
// Simple readable shapes for skeleton region pictures; each painter fills its
// box (with a little margin for the anti-aliased edge).
#include "assets/skeletons/SkeletonBuilder.h"

namespace velvo_assets {

RegionPainter discPainter(Rgba fill, Rgba rim);
RegionPainter glowPainter(Rgba colour, float hardness);
RegionPainter ringPainter(Rgba colour, float thicknessShare);
// Bright along the vertical centre line, fading to the sides.
RegionPainter beamPainter(Rgba colour);
// A vertical zig-zag bolt; `variant` changes its kinks.
RegionPainter boltPainter(Rgba colour, int variant);
RegionPainter starPainter(Rgba colour, int points, float innerShare);
RegionPainter raysPainter(Rgba colour, int rays);
RegionPainter pillPainter(Rgba fill, Rgba rim);
// A bat-like wing pointing left (or right when `mirrored`).
RegionPainter wingPainter(Rgba colour, bool mirrored);
RegionPainter petalWingPainter(Rgba outer, Rgba inner, bool mirrored);
RegionPainter skullPainter(Rgba bone, Rgba eyes);
// A round body with two eyes.
RegionPainter creaturePainter(Rgba body, Rgba eyes);

} // namespace velvo_assets
