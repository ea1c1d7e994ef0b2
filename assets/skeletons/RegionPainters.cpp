/*
 * Makes the painting functions for the pictures of a skeleton. Each factory captures its colours
 * and shape settings by value and returns a closure that draws only when it is handed a canvas and
 * a box, so one painter can serve several boxes of different sizes. The closures first shrink the
 * box with inner and then place everything as shares of what is left, which lets a shape scale
 * with its box. They keep no state between calls, and within each one the order of drawing decides
 * what ends up on top.
 */
#include "assets/skeletons/RegionPainters.h"

#include <algorithm>
#include <cmath>

namespace velvo_assets {

namespace {

constexpr float kTau = 6.28318530718f;

// The box shrunk by one pixel on every side, so edges stay inside.
Box inner(const Box& r) { return {r.x + 1, r.y + 1, std::max(1.0f, r.w - 2), std::max(1.0f, r.h - 2)}; }

// Corners alternate between the full radius and innerShare of it, so 5 points give 10 corners, 36
// degrees apart. Width and height are scaled separately, which stretches the star in a box that
// isn't square. `turn` is in radians and sets the direction of the first tip.
Contour starContour(const Box& r, int points, float innerShare, float turn) {
    Contour c;
    const float cx = r.px(0.5f), cy = r.py(0.5f);
    for (int i = 0; i < points * 2; ++i) {
        const float share = (i % 2 == 0) ? 1.0f : innerShare;
        const float angle = turn + kTau * i / (points * 2);
        c.push_back({cx + std::cos(angle) * r.w * 0.5f * share, cy + std::sin(angle) * r.h * 0.5f * share});
    }
    return c;
}

// Flips only the horizontal share: 0.45 becomes 0.55 when mirrored.
float mirror(const Box& r, float u, bool mirrored) { return mirrored ? r.px(1 - u) : r.px(u); }

} // namespace

RegionPainter discPainter(Rgba fill, Rgba rim) {
    return [=](Canvas& c, const Box& box) {
        const Box r = inner(box);
        c.ellipse(r.px(0.5f), r.py(0.5f), r.w * 0.5f, r.h * 0.5f, rim);
        // The fill covers 0.42 / 0.5 = 84 % of the radius and leaves the outer 16 % of the first
        // ellipse as the rim.
        c.ellipse(r.px(0.5f), r.py(0.5f), r.w * 0.42f, r.h * 0.42f, fill);
    };
}

RegionPainter glowPainter(Rgba colour, float hardness) {
    return [=](Canvas& c, const Box& box) {
        const Box r = inner(box);
        c.glow(r.px(0.5f), r.py(0.5f), r.w * 0.5f, r.h * 0.5f, colour, hardness);
    };
}

RegionPainter ringPainter(Rgba colour, float thicknessShare) {
    return [=](Canvas& c, const Box& box) {
        const Box r = inner(box);
        // The ring takes its radius from the shorter side and stays a circle in any box, while the
        // faint glow behind it stretches to the whole box.
        const float outer = std::min(r.w, r.h) * 0.5f;
        c.glow(r.px(0.5f), r.py(0.5f), r.w * 0.5f, r.h * 0.5f, colour.withAlpha(colour.a / 3), 0.5f);
        c.ring(r.px(0.5f), r.py(0.5f), outer, outer * (1 - thicknessShare), colour);
    };
}

RegionPainter beamPainter(Rgba colour) {
    return [=](Canvas& c, const Box& box) {
        const Box r = inner(box);
        const Contour rect = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        const float cx = r.px(0.5f), half = r.w * 0.5f;
        c.fill(std::vector<Contour>{rect}, colour, [=](float x, float) {
            // d is 1 on the centre line and 0 at the sides. Squaring it makes the light drop
            // quickly: halfway out only a quarter is left.
            const float d = 1 - std::fabs(x - cx) / half;
            return std::clamp(d * d, 0.0f, 1.0f);
        });
        // A solid white core, 18 % of the width but at least one pixel, so the beam stays visible
        // in small pictures.
        c.line(cx, r.y, cx, r.y + r.h, std::max(1.0f, r.w * 0.18f), {255, 255, 255, 255});
    };
}

RegionPainter boltPainter(Rgba colour, int variant) {
    return [=](Canvas& c, const Box& box) {
        const Box r = inner(box);
        const int kinks = 7;
        const float thickness = std::max(1.0f, r.w * 0.12f);
        float px = r.px(0.5f), py = r.y;
        for (int i = 1; i <= kinks; ++i) {
            // The kinks swing between left and right, and an odd variant starts on the other side
            // from an even one.
            const float side = ((i + variant) % 2 == 0) ? 0.2f : 0.8f;
            // The remainder minus 1 is -1, 0 or 1 and shifts a kink by up to 0.08 of the width.
            // Variant 1 gives 0.2, 0.88 and 0.12 for its first three kinks. From 0 up, variants
            // that differ by 6 look the same. The last point ignores the swing and returns to the
            // middle, so the bolt starts and ends on the centre line.
            const float x = (i == kinks) ? r.px(0.5f) : r.px(side + 0.08f * ((i * (variant + 3)) % 3 - 1));
            const float y = r.py(float(i) / kinks);
            // The wide faint line goes under the white one of the same segment and forms its halo.
            c.line(px, py, x, y, thickness * 2.2f, colour.withAlpha(colour.a / 3));
            c.line(px, py, x, y, thickness, {255, 255, 255, 255});
            px = x;
            py = y;
        }
    };
}

RegionPainter starPainter(Rgba colour, int points, float innerShare) {
    return [=](Canvas& c, const Box& box) {
        const Box r = inner(box);
        c.glow(r.px(0.5f), r.py(0.5f), r.w * 0.5f, r.h * 0.5f, colour.withAlpha(colour.a / 2), 0.2f);
        // Drawn between two glows: the faint one behind spreads past the tips' gaps, the small
        // pale one afterwards lights up the centre. The turn of 0.3 radians, about 17 degrees,
        // tilts the star.
        c.fill(starContour(r, points, innerShare, 0.3f), colour);
        c.glow(r.px(0.5f), r.py(0.5f), r.w * 0.22f, r.h * 0.22f, {255, 255, 230, 255}, 0.4f);
    };
}

RegionPainter raysPainter(Rgba colour, int rays) {
    return [=](Canvas& c, const Box& box) {
        const Box r = inner(box);
        const float cx = r.px(0.5f), cy = r.py(0.5f);
        for (int i = 0; i < rays; ++i) {
            // spread is the half angle of a ray, so a ray fills 36 % of its sector: with 10 rays
            // that is about 13 of 36 degrees. When `rays` is 0 the loop is skipped and nothing is
            // divided by it.
            const float a = kTau * i / rays, spread = kTau / rays * 0.18f;
            const Contour ray = {{cx, cy},
                                 {cx + std::cos(a - spread) * r.w * 0.5f, cy + std::sin(a - spread) * r.h * 0.5f},
                                 {cx + std::cos(a + spread) * r.w * 0.5f, cy + std::sin(a + spread) * r.h * 0.5f}};
            c.fill(ray, colour);
        }
        c.glow(cx, cy, r.w * 0.25f, r.h * 0.25f, {255, 255, 255, 255}, 0.3f);
    };
}

RegionPainter pillPainter(Rgba fill, Rgba rim) {
    return [=](Canvas& c, const Box& box) {
        const Box r = inner(box);
        const float radius = std::min(r.w, r.h) * 0.5f;
        c.roundRect(r.x, r.y, r.x + r.w, r.y + r.h, radius, rim);
        const float inset = std::max(1.0f, radius * 0.12f);
        // Taking the inset off the radius as well keeps the rim equally wide round the ends: a
        // radius of 20 gives an inset of 2.4 and an inner radius of 17.6.
        c.roundRect(r.x + inset, r.y + inset, r.x + r.w - inset, r.y + r.h - inset, radius - inset, fill);
    };
}

RegionPainter wingPainter(Rgba colour, bool mirrored) {
    return [=](Canvas& c, const Box& box) {
        const Box r = inner(box);
        // Corners are given for the wing that points left, with its root at u = 1 and its tip at u
        // = 0; mirroring happens here alone, so both wings share one list.
        auto at = [&](float u, float v) { return Pt{mirror(r, u, mirrored), r.py(v)}; };
        // Three scallops along the lower edge read as a bat's wing.
        c.fill(Contour{at(1, 0.35f), at(0.55f, 0), at(0, 0.15f), at(0.12f, 0.75f), at(0.3f, 0.6f), at(0.45f, 1),
                       at(0.62f, 0.7f), at(0.8f, 0.95f), at(1, 0.65f)},
               colour);
    };
}

RegionPainter petalWingPainter(Rgba outer, Rgba innerColour, bool mirrored) {
    return [=](Canvas& c, const Box& box) {
        const Box r = inner(box);
        const float cx = mirror(r, 0.45f, mirrored);
        // Centre 0.45 and half width 0.45 let the upper lobe run from the outer edge to 0.9 of the
        // width. The inner colour comes last and marks this lobe only.
        c.ellipse(cx, r.py(0.33f), r.w * 0.45f, r.h * 0.33f, outer);
        c.ellipse(mirror(r, 0.55f, mirrored), r.py(0.75f), r.w * 0.32f, r.h * 0.24f, outer);
        c.ellipse(cx, r.py(0.33f), r.w * 0.25f, r.h * 0.18f, innerColour);
    };
}

RegionPainter skullPainter(Rgba bone, Rgba eyes) {
    return [=](Canvas& c, const Box& box) {
        const Box r = inner(box);
        c.ellipse(r.px(0.5f), r.py(0.42f), r.w * 0.5f, r.h * 0.42f, bone);
        // The jaw starts at 0.6, well inside the cranium that reaches down to 0.84, so the two
        // merge into one shape.
        c.roundRect(r.px(0.25f), r.py(0.6f), r.px(0.75f), r.py(1), r.w * 0.08f, bone);
        c.ellipse(r.px(0.32f), r.py(0.45f), r.w * 0.12f, r.h * 0.12f, eyes);
        c.ellipse(r.px(0.68f), r.py(0.45f), r.w * 0.12f, r.h * 0.12f, eyes);
        // The gaps between the teeth are drawn in the colour of the eyes, over the jaw.
        for (float u : {0.38f, 0.5f, 0.62f}) c.line(r.px(u), r.py(0.82f), r.px(u), r.py(1), r.w * 0.04f, eyes);
    };
}

RegionPainter creaturePainter(Rgba body, Rgba eyes) {
    return [=](Canvas& c, const Box& box) {
        const Box r = inner(box);
        c.ellipse(r.px(0.5f), r.py(0.5f), r.w * 0.5f, r.h * 0.5f, body);
        // The eyes sit 0.15 of the width either side of the middle and slightly above it, and must
        // follow the body, which would cover them.
        c.ellipse(r.px(0.35f), r.py(0.42f), r.w * 0.1f, r.h * 0.12f, eyes);
        c.ellipse(r.px(0.65f), r.py(0.42f), r.w * 0.1f, r.h * 0.12f, eyes);
    };
}

} // namespace velvo_assets
