// Figures facing right (the game mirrors them to face left): heads with a face,
// hair, a hat and features; torsos with legs, arms reaching for the gun and a
// pattern; the armour plates worn over both.
#include <algorithm>
#include <cmath>

#include "assets/paint/Paint.h"

namespace velvo_assets {

namespace {

// The head box is 0.8 × 0.08 container widths by 0.45 × 0.06 × 1.77 of them.
constexpr float kHeadBoxAspect = 1.339f;

// The face's place in the picture (pixels, y down); u, v are fractions of it
// (v may go below 0 for what sits above the face).
struct Face {
    // x0, y0 is the top left corner and w, h the size. A position in this struct is in pixels,
    // while room() is a plain ratio.
    float x0, y0, w, h;
    // Nothing is clamped: u below 0 lies behind the head and u above 1 in front of the face, which
    // is how peaks, beaks and muzzles stick out.
    Pt at(float u, float v) const { return {x0 + u * w, y0 + v * h}; }
    // u() and v() turn a length into pixels without adding the corner, so they suit radii and line
    // widths; positions go through at().
    float u(float f) const { return f * w; }
    float v(float f) const { return f * h; }
    // With the face 100 pixels high and its top at y = 40 this gives 0.4, so v = -0.4 is the
    // picture's top edge. Hats measure their height against it.
    float room() const { return y0 / h; }  // how far above the face the picture reaches, in face heights
};

// An outfit's head picture is scaled to `fit` head widths and shifted by
// (dx, dy) (the outfit table's fitting), so the face is placed where the head
// box will be; a boss's head picture is its head box, the face under a band
// left for the hat.
Face faceOf(const Paint& p) {
    // Without a positive fit the face is laid out from the picture's own size below. The test also
    // keeps a zero out of the division.
    const float fit = p.num("fit", 0);
    if (fit > 0) {
        // A picture 200 pixels wide with a fit of 2 gives a face 100 wide and about 75 high.
        const float w = p.W / fit, h = w / kHeadBoxAspect;
        // dy is a fraction of the picture's height, but dx in the next line counts head widths. A
        // negative dy lifts the chin off the lower edge, and paintHead fills that gap with a
        // collar.
        const float bottom = p.H * (1 + p.num("dy", 0));
        // A positive dx moves the face left of the picture's middle.
        return {p.W / 2 - p.num("dx", 0) * w - w / 2, bottom - h, w, h};
    }
    // The two limits keep the face from getting too wide or too tall, and at most one of them
    // applies. A 200 × 100 picture starts at 172 × 70 and is narrowed to 119 × 70; a 100 × 100 one
    // stays 86 × 70.
    float w = 0.86f * p.W, h = 0.7f * p.H;
    if (w > 1.7f * h) w = 1.7f * h;
    if (h > 1.2f * w) h = 1.2f * w;
    // The chin sits at 0.98 of the height whatever the limits did, so a face made lower leaves
    // more room for the hat.
    return {(p.W - w) / 2, 0.98f * p.H - h, w, h};
}

// Points keep the order given, so callers must list them going round the shape.
Contour polyOn(const Face& f, std::initializer_list<std::pair<float, float>> uv) {
    Contour c;
    for (const auto& [u, v] : uv) c.push_back(f.at(u, v));
    return c;
}

// ru is scaled by the face's width and rv by its height, so equal values make a circle only on a
// square face.
void ellipseOn(Canvas& c, const Face& f, float u, float v, float ru, float rv, Rgba colour) {
    const Pt q = f.at(u, v);
    c.ellipse(q.x, q.y, f.u(ru), f.v(rv), colour);
}

// The radius is a fraction of the face's shorter side, one pixel value for both directions, so
// corners don't stretch with the face.
void rectOn(Canvas& c, const Face& f, float u0, float v0, float u1, float v1, float radius, Rgba colour) {
    const Pt a = f.at(u0, v0), b = f.at(u1, v1);
    c.roundRect(a.x, a.y, b.x, b.y, radius * std::min(f.w, f.h), colour);
}

// Clips to what lies above the line v of the face.
void clipAbove(Canvas& c, const Face& f, float v) { c.setClip(polyOn(f, {{-9, -9}, {9, -9}, {9, v}, {-9, v}})); }

// Filled once in paintHead and handed down, so hair, features, animal parts and hat agree on their
// colours. Animal parts borrow the hat colour for manes and spikes and the hair colour for a
// horse's mane.
struct HeadColours {
    Rgba skin, hair, hat, accent;
};

// ---- hair ---------------------------------------------------------------------

void hairBehind(Canvas& c, const Face& f, const std::string& style, Rgba hair) {
    // Painted before the head, which then covers the middle and leaves the rim showing. Styles not
    // named here add nothing at this stage and get their look from hairOnTop.
    if (style == "long") rectOn(c, f, -0.1f, -0.08f, 0.6f, 1.08f, 0.3f, hair);
    else if (style == "afro") ellipseOn(c, f, 0.45f, 0.2f, 0.66f, std::min(0.6f, 0.4f + f.room()), hair);
    else if (style == "ponytail") c.capsule(f.at(0.05f, 0.2f).x, f.at(0.05f, 0.2f).y, f.at(-0.12f, 0.8f).x,
                                            f.at(-0.12f, 0.8f).y, f.u(0.2f), hair);
}

// Bald, none and mohawk return early. The other styles get the cap of hair first and their extras
// on top, so a style without extras, such as the default "short", is just the cap. Long, afro and
// ponytail combine this cap with what hairBehind drew.
void hairOnTop(Canvas& c, const Face& f, const std::string& style, Rgba hair) {
    if (style == "none" || style == "bald") {
        // The shine is a faint white spot on bare skin; "none" gets nothing at all.
        if (style == "bald") ellipseOn(c, f, 0.42f, 0.12f, 0.14f, 0.06f, kWhite.withAlpha(110));
        return;
    }
    if (style == "mohawk") {
        // No cap is drawn here, so the sides of the head stay bare.
        c.fill(polyOn(f, {{0.22f, 0.12f}, {0.3f, -0.3f}, {0.45f, -0.38f}, {0.62f, -0.34f}, {0.8f, 0.1f}}), hair);
        return;
    }
    // A cap of hair over the crown, down to a sideburn in front of the ear.
    c.setClip(polyOn(f, {{-9, -9}, {9, -9}, {9, 0.24f}, {0.2f, 0.24f}, {0.2f, 0.45f}, {-9, 0.45f}}));
    // The ellipse runs from v -0.16 down to 0.68 and would cover the eyes. The clip stops it at
    // 0.24, or at 0.45 behind u 0.2.
    ellipseOn(c, f, 0.48f, 0.26f, 0.56f, 0.42f, hair);
    // The clip stays on the canvas until cleared. Left on, it would cut off the eyes, which are
    // drawn next at v 0.47.
    c.clearClip();
    if (style == "spiky")
        for (int i = 0; i < 4; ++i) {
            // Spikes are 0.23 wide and 0.22 apart, so neighbouring bases overlap by 0.01 and leave
            // no gap.
            const float u = 0.12f + 0.22f * i;
            c.fill(polyOn(f, {{u - 0.1f, 0.0f}, {u + 0.02f, -0.34f}, {u + 0.13f, 0.02f}}), hair);
        }
    if (style == "quiff") ellipseOn(c, f, 0.78f, -0.08f, 0.26f, 0.15f, hair);
    // Five overlapping curls from u 0.1 to 0.9, every second one 0.04 lower for an uneven edge.
    if (style == "curly")
        for (int i = 0; i < 5; ++i) ellipseOn(c, f, 0.1f + 0.2f * i, -0.06f + 0.04f * (i % 2), 0.13f, 0.13f, hair);
    if (style == "flat") rectOn(c, f, 0.0f, -0.32f, 0.96f, 0.12f, 0.08f, hair);
    if (style == "slick") c.capsule(f.at(0.25f, -0.02f).x, f.at(0.25f, -0.02f).y, f.at(0.8f, 0.02f).x,
                                    f.at(0.8f, 0.02f).y, f.v(0.05f), kWhite.withAlpha(120));
}

// ---- features -----------------------------------------------------------------

void eyes(Canvas& c, const Face& f, const Paint& p, Rgba accent) {
    // Eye height as a fraction of the face. Glasses, monocle and face paint repeat 0.47 as their
    // own number, so a change here must be made there too.
    const float v = 0.47f;
    // Both eyes lie right of the middle, which turns the face to the right. The same two positions
    // recur in the glasses, face paint and gas mask.
    for (float u : {0.56f, 0.82f}) {
        // Closed eyes win over "glow": the lid line is drawn and the eyeball skipped.
        if (p.listHas("face", "closed")) {
            c.capsule(f.at(u - 0.07f, v + 0.02f).x, f.at(u - 0.07f, v + 0.02f).y, f.at(u + 0.07f, v + 0.02f).x,
                      f.at(u + 0.07f, v + 0.02f).y, f.v(0.05f), kInk);
            continue;
        }
        // Glowing swaps the colours: an accent eyeball with a white pupil in place of white with
        // ink.
        const bool glow = p.listHas("face", "glow");
        ellipseOn(c, f, u, v, 0.085f, 0.12f, glow ? accent : kWhite);
        // The pupil sits 0.03 ahead of the eyeball's centre, so the look goes forward.
        ellipseOn(c, f, u + 0.03f, v + 0.01f, 0.045f, 0.075f, glow ? kWhite : kInk);
    }
    // The brows drop from v 0.27 at the back to 0.35 at the front, and the slope towards the nose
    // makes the frown. They are drawn over closed eyes as well.
    if (p.listHas("face", "angry"))
        for (float u : {0.56f, 0.82f})
            c.capsule(f.at(u - 0.09f, v - 0.2f).x, f.at(u - 0.09f, v - 0.2f).y, f.at(u + 0.08f, v - 0.12f).x,
                      f.at(u + 0.08f, v - 0.12f).y, f.v(0.06f), kInk);
}

// The words of the "face" list are independent and can be combined. The order of the blocks is the
// layering: a later one covers an earlier one, so moving a block changes how combinations look.
void features(Canvas& c, const Face& f, Paint& p, const HeadColours& k) {
    auto has = [&](const char* w) { return p.listHas("face", w); };
    // The white covers the eyes already drawn, so dark sockets are painted in their place,
    // followed by four tooth lines from u 0.62 to 0.83.
    if (has("paint")) {
        rectOn(c, f, 0.3f, 0.02f, 1.0f, 1.0f, 0.3f, Rgba{240, 238, 230, 255});
        for (float u : {0.56f, 0.82f}) ellipseOn(c, f, u, 0.47f, 0.11f, 0.15f, kInk);
        for (int i = 0; i < 4; ++i) c.line(f.at(0.62f + 0.07f * i, 0.74f).x, f.at(0, 0.74f).y, f.at(0.62f + 0.07f * i, 0.9f).x,
                                           f.at(0, 0.9f).y, f.u(0.02f), kInk);
    }
    if (has("stubble")) {
        // The clip keeps the jaw below v 0.62. The tint is a rounded rectangle as large as the
        // head, so it follows the jaw's round corners, and its low alpha lets the skin show
        // through.
        c.setClip(polyOn(f, {{0.25f, 0.62f}, {1.1f, 0.62f}, {1.1f, 1.1f}, {0.25f, 1.1f}}));
        rectOn(c, f, 0.0f, 0.0f, 1.0f, 1.0f, 0.3f, kInk.withAlpha(60));
        c.clearClip();
    }
    if (has("beard"))
        c.fill(polyOn(f, {{0.22f, 0.55f}, {0.42f, 0.64f}, {1.02f, 0.64f}, {1.03f, 0.92f}, {0.78f, 1.12f}, {0.42f, 1.1f}, {0.22f, 0.86f}}), k.hair);
    if (has("goatee")) ellipseOn(c, f, 0.82f, 0.98f, 0.12f, 0.14f, k.hair);
    // A beard brings a moustache with it, a shade darker so that it stands out from the beard.
    if (has("moustache") || has("beard"))
        c.fill(polyOn(f, {{0.6f, 0.7f}, {0.98f, 0.66f}, {1.04f, 0.78f}, {0.58f, 0.8f}}), k.hair.scaled(0.85f));
    // The plain mouth is left out where something hides or replaces it. Paint and beard are drawn
    // before this line, so without the test the mouth would lie on top of them.
    if (!has("beard") && !has("paint") && !has("mask") && !has("gasmask") && !has("hockey"))
        c.capsule(f.at(0.66f, 0.82f).x, f.at(0.66f, 0.82f).y, f.at(0.88f, 0.8f).x, f.at(0.88f, 0.8f).y, f.v(0.055f), kInk);
    if (has("scar")) c.capsule(f.at(0.7f, 0.28f).x, f.at(0.7f, 0.28f).y, f.at(0.62f, 0.72f).x, f.at(0.62f, 0.72f).y,
                               f.v(0.05f), Rgba{170, 50, 50, 255});
    // Larger than the plain nose paintHead puts at almost the same spot, so it hides it.
    if (has("rednose")) ellipseOn(c, f, 1.0f, 0.62f, 0.1f, 0.11f, Rgba{220, 60, 60, 255});
    if (has("glasses")) {
        for (float u : {0.56f, 0.82f}) {
            const Pt q = f.at(u, 0.47f);
            // Two ellipses go into one fill: the smaller opens the larger, which leaves a rim and
            // keeps the eye in view.
            c.fill({ellipseContour(q.x, q.y, f.u(0.12f), f.v(0.16f)), ellipseContour(q.x, q.y, f.u(0.085f), f.v(0.12f))}, kInk);
        }
        c.line(f.at(0.3f, 0.42f).x, f.at(0.3f, 0.42f).y, f.at(0.45f, 0.45f).x, f.at(0.45f, 0.45f).y, f.v(0.04f), kInk);
    }
    if (has("monocle")) {
        const Pt q = f.at(0.82f, 0.47f);
        c.fill({ellipseContour(q.x, q.y, f.u(0.13f), f.v(0.17f)), ellipseContour(q.x, q.y, f.u(0.09f), f.v(0.12f))}, Rgba{212, 175, 55, 255});
        // The cord starts at 0.16 below the centre, inside the rim between 0.12 and 0.17, so it
        // joins without a gap.
        c.line(q.x, q.y + f.v(0.16f), f.at(0.7f, 1.0f).x, f.at(0.7f, 1.0f).y, f.v(0.025f), Rgba{212, 175, 55, 255});
    }
    if (has("shades")) {
        rectOn(c, f, 0.42f, 0.36f, 1.03f, 0.58f, 0.08f, Rgba{20, 20, 26, 255});
        c.line(f.at(0.5f, 0.42f).x, f.at(0.5f, 0.42f).y, f.at(0.62f, 0.42f).x, f.at(0.62f, 0.42f).y, f.v(0.04f), kWhite.withAlpha(150));
        c.line(f.at(0.25f, 0.4f).x, f.at(0.25f, 0.4f).y, f.at(0.44f, 0.42f).x, f.at(0.44f, 0.42f).y, f.v(0.05f), Rgba{20, 20, 26, 255});
    }
    if (has("visor")) {
        // The band from v 0.34 to 0.6 covers the eyeballs, which reach from 0.35 to 0.59. The pale
        // strip after it is a reflection.
        rectOn(c, f, 0.36f, 0.34f, 1.04f, 0.6f, 0.12f, k.accent);
        rectOn(c, f, 0.45f, 0.4f, 0.98f, 0.47f, 0.1f, kWhite.withAlpha(170));
    }
    if (has("goggles")) {
        // The strap goes first so that the lenses lie over it.
        c.line(f.at(0.0f, 0.45f).x, f.at(0, 0.45f).y, f.at(1.0f, 0.45f).x, f.at(1, 0.45f).y, f.v(0.1f), kInk);
        for (float u : {0.56f, 0.84f}) {
            ellipseOn(c, f, u, 0.46f, 0.14f, 0.18f, kInk);
            ellipseOn(c, f, u, 0.46f, 0.1f, 0.13f, k.accent);
        }
    }
    if (has("eyepatch")) {
        // At u 0.82 the strap is at about v 0.48, the patch's centre, so the patch appears to hang
        // on it. Moving one end of the line breaks this.
        c.line(f.at(0.25f, 0.22f).x, f.at(0.25f, 0.22f).y, f.at(1.0f, 0.56f).x, f.at(1.0f, 0.56f).y, f.v(0.05f), kInk);
        ellipseOn(c, f, 0.82f, 0.48f, 0.12f, 0.15f, kInk);
    }
    if (has("mask")) rectOn(c, f, 0.34f, 0.6f, 1.05f, 1.02f, 0.2f, k.accent);
    if (has("gasmask")) {
        // The filter at the front overlaps the larger mouthpiece, and each lens is painted over
        // its own darker rim.
        ellipseOn(c, f, 0.84f, 0.76f, 0.24f, 0.24f, Rgba{90, 96, 100, 255});
        ellipseOn(c, f, 1.0f, 0.84f, 0.12f, 0.14f, Rgba{60, 64, 68, 255});
        for (float u : {0.56f, 0.82f}) {
            ellipseOn(c, f, u, 0.45f, 0.12f, 0.15f, Rgba{60, 64, 68, 255});
            ellipseOn(c, f, u, 0.45f, 0.08f, 0.1f, k.accent);
        }
    }
    if (has("hockey")) {
        // The mask hides the eyes, mouth and most earlier features, so it brings its own eye
        // holes, a grid of 3 × 2 breathing holes and a red stripe.
        rectOn(c, f, 0.34f, 0.04f, 1.04f, 1.0f, 0.35f, Rgba{236, 234, 226, 255});
        for (float u : {0.56f, 0.84f}) ellipseOn(c, f, u, 0.44f, 0.08f, 0.1f, kInk);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) ellipseOn(c, f, 0.62f + 0.12f * i, 0.72f + 0.14f * j, 0.025f, 0.03f, kInk);
        c.line(f.at(0.5f, 0.2f).x, f.at(0.5f, 0.2f).y, f.at(0.9f, 0.2f).x, f.at(0.9f, 0.2f).y, f.v(0.05f), Rgba{200, 40, 40, 255});
    }
    if (has("headphones")) {
        const Pt a = f.at(0.28f, 0.5f), top = f.at(0.5f, -0.1f);
        // The band runs over the crown first; the cup after it covers the band's lower end and the
        // ear. A hat is drawn later and so lies over the band.
        c.polyline({a, f.at(0.2f, 0.05f), top, f.at(0.82f, 0.02f)}, f.v(0.09f), k.accent);
        ellipseOn(c, f, 0.28f, 0.52f, 0.13f, 0.2f, k.accent.scaled(0.8f));
    }
}

// ---- animals ----------------------------------------------------------------

void animalBehind(Canvas& c, const Face& f, Paint& p, const HeadColours& k) {
    // Wider than the head on all sides, from u -0.25 to 1.15, so a ring of mane remains once the
    // head is painted over it.
    if (p.listHas("face", "mane")) ellipseOn(c, f, 0.45f, 0.5f, 0.7f, 0.72f, k.hat);
    if (p.listHas("face", "spikes"))
        for (int i = 0; i < 6; ++i) {
            // The angle goes from 81 degrees, nearly straight up, to 189 degrees, just below level
            // at the back, in steps of 21.6. The sine is subtracted below because y runs down.
            const float t = kPi * (0.45f + 0.12f * i);  // fanned out behind and above the head
            const Pt base = f.at(0.45f, 0.5f);
            const Pt tip{base.x + std::cos(t) * f.u(0.85f), base.y - std::sin(t) * f.v(0.9f)};
            // The third corner lies 0.35 radians further round at about half the length, which
            // gives the spike its width. The part near the centre is later hidden by the head.
            const Pt side{base.x + std::cos(t + 0.35f) * f.u(0.4f), base.y - std::sin(t + 0.35f) * f.v(0.4f)};
            c.fill(Contour{base, tip, side}, k.hat);
        }
    if (p.listHas("face", "horse")) rectOn(c, f, -0.12f, -0.1f, 0.25f, 1.05f, 0.3f, k.hair);
}

// Runs after the features and before the hat: muzzles and beaks cover what the features drew, and
// hats cover the ears.
void animalOnTop(Canvas& c, const Face& f, Paint& p, const HeadColours& k) {
    auto has = [&](const char* w) { return p.listHas("face", w); };
    const Rgba inner{240, 170, 180, 255};
    if (has("ears_cat") || has("ears_wolf")) {
        // Wolf ears are taller, and win if both words are given. The pink inside reaches 0.6 of
        // the tip: -0.3 for the wolf, about -0.2 for the cat.
        const float tip = has("ears_wolf") ? -0.5f : -0.34f;
        for (float u : {0.16f, 0.58f}) {
            c.fill(polyOn(f, {{u, 0.12f}, {u + 0.12f, tip}, {u + 0.28f, 0.08f}}), k.skin);
            c.fill(polyOn(f, {{u + 0.06f, 0.08f}, {u + 0.12f, tip * 0.6f}, {u + 0.21f, 0.06f}}), inner);
        }
    }
    if (has("ears_round"))
        for (float u : {0.22f, 0.72f}) {
            ellipseOn(c, f, u, 0.02f, 0.16f, 0.2f, k.skin);
            ellipseOn(c, f, u, 0.02f, 0.08f, 0.1f, inner);
        }
    if (has("ears_long"))
        for (float u : {0.3f, 0.52f}) {
            ellipseOn(c, f, u, -0.35f, 0.1f, std::min(0.45f, 0.1f + f.room()), k.skin);
            ellipseOn(c, f, u, -0.3f, 0.05f, std::min(0.34f, 0.06f + f.room() * 0.8f), inner);
        }
    if (has("stripes"))
        for (int i = 0; i < 3; ++i) c.fill(polyOn(f, {{0.3f + 0.2f * i, 0.0f}, {0.38f + 0.2f * i, 0.0f}, {0.36f + 0.2f * i, 0.26f}}), kInk);
    if (has("horns"))
        for (float u : {0.25f, 0.68f})
            c.fill(polyOn(f, {{u - 0.08f, 0.1f}, {u - 0.02f, -0.2f}, {u + 0.12f, -0.36f}, {u + 0.08f, 0.08f}}), k.accent);
    if (has("snout")) {
        // Takes the place of the nose paintHead leaves out for a snout. The skin mixed with white
        // sets the muzzle off from the face, and the dark tip is painted over its upper front.
        ellipseOn(c, f, 0.88f, 0.74f, 0.22f, 0.2f, mix(k.skin, kWhite, 0.45f));
        ellipseOn(c, f, 1.02f, 0.64f, 0.08f, 0.07f, kInk);
    }
    // Three lines fan out from one point on the cheek to v 0.64, 0.72 and 0.8, past the face's
    // front edge.
    if (has("whiskers"))
        for (int i = -1; i <= 1; ++i)
            c.line(f.at(0.84f, 0.76f).x, f.at(0.84f, 0.76f).y, f.at(1.16f, 0.72f + 0.08f * i).x,
                   f.at(1.16f, 0.72f + 0.08f * i).y, f.v(0.02f), kInk);
    if (has("beak")) {
        c.fill(polyOn(f, {{0.82f, 0.48f}, {1.3f, 0.64f}, {0.86f, 0.84f}}), Rgba{246, 190, 40, 255});
        c.line(f.at(0.86f, 0.66f).x, f.at(0.86f, 0.66f).y, f.at(1.2f, 0.66f).x, f.at(1.2f, 0.66f).y, f.v(0.03f), kInk);
    }
    if (has("horse")) {
        rectOn(c, f, 0.55f, 0.4f, 1.42f, 0.98f, 0.3f, k.skin);
        ellipseOn(c, f, 1.3f, 0.62f, 0.05f, 0.06f, kInk);
    }
    if (has("dino")) {
        // The muzzle goes first, then the teeth along its lower edge. The crest's plates each
        // start 0.05 higher than the last towards the front.
        rectOn(c, f, 0.55f, 0.42f, 1.3f, 0.98f, 0.25f, k.skin);
        for (int i = 0; i < 3; ++i) c.fill(polyOn(f, {{0.7f + 0.18f * i, 0.9f}, {0.78f + 0.18f * i, 1.0f}, {0.86f + 0.18f * i, 0.9f}}), kWhite);
        for (int i = 0; i < 3; ++i) c.fill(polyOn(f, {{0.02f + 0.18f * i, 0.06f - 0.05f * i}, {0.1f + 0.18f * i, -0.22f - 0.05f * i},
                                                     {0.2f + 0.18f * i, 0.04f - 0.05f * i}}), k.hat);
    }
    if (has("antenna")) {
        c.line(f.at(0.5f, 0.0f).x, f.at(0.5f, 0.0f).y, f.at(0.5f, -0.3f).x, f.at(0.5f, -0.3f).y, f.u(0.04f), kInk);
        ellipseOn(c, f, 0.5f, -0.32f, 0.07f, 0.09f, k.accent);
    }
}

// ---- hats ---------------------------------------------------------------------

// Brims and crowns reach as far above the face as the picture allows.
float upTo(const Face& f, float wanted) { return -std::min(wanted, f.room() - 0.02f); }

// Drawn last of the head's parts, over hair, ears and headphones. A style not listed here paints
// nothing. Heights come from upTo or from f.room(), so in a low picture the crown shrinks instead
// of being cut off.
void hat(Canvas& c, const Face& f, const std::string& style, const HeadColours& k) {
    const Rgba h = k.hat, dark = k.hat.scaled(0.7f);
    if (style.empty() || style == "none") return;
    if (style == "cap") {
        // The clip cuts the ellipse along its own centre line, which leaves a dome with a flat
        // lower edge. The same trick serves the beanie, helmets, bandana and fur hat.
        clipAbove(c, f, 0.3f);
        // The centre is at v 0.3, so a radius of 0.3 + room ends exactly at the picture's top.
        // With room 0.1 the radius is 0.4 and the dome reaches -0.1; from room 0.2 on it keeps its
        // full 0.5.
        ellipseOn(c, f, 0.5f, 0.3f, 0.55f, std::min(0.5f, 0.3f + f.room()), h);
        c.clearClip();
        // The peak reaches to u 1.3, well ahead of the face, and shows which way the head looks.
        c.fill(polyOn(f, {{0.58f, 0.2f}, {1.3f, 0.24f}, {1.28f, 0.34f}, {0.58f, 0.34f}}), dark);
    } else if (style == "beanie") {
        clipAbove(c, f, 0.32f);
        ellipseOn(c, f, 0.5f, 0.32f, 0.58f, std::min(0.62f, 0.3f + f.room()), h);
        c.clearClip();
        rectOn(c, f, -0.05f, 0.12f, 1.05f, 0.34f, 0.1f, dark);
        // The bobble is left out in a low picture, where it would sink into the cap.
        if (f.room() > 0.3f) ellipseOn(c, f, 0.5f, upTo(f, 0.3f), 0.12f, 0.12f, k.accent);
    } else if (style == "cowboy" || style == "sombrero") {
        const bool wide = style == "sombrero";
        // upTo gives a negative v. A sombrero wants 0.6, but with room 0.4 it gets -0.38, keeping
        // 0.02 free at the picture's edge.
        const float top = upTo(f, wide ? 0.6f : 0.48f);
        c.fill(polyOn(f, {{0.14f, 0.14f}, {0.22f, top}, {0.5f, top + 0.08f}, {0.78f, top}, {0.86f, 0.14f}}), h);
        // The brim is painted over the crown's lower edge, and the band over the upper part of the
        // brim, so the order matters.
        ellipseOn(c, f, 0.5f, 0.14f, wide ? 1.0f : 0.8f, 0.1f, h.scaled(0.9f));
        rectOn(c, f, 0.16f, 0.0f, 0.84f, 0.1f, 0.02f, k.accent);
    } else if (style == "tophat") {
        // Asks for 0.9 face heights; with room 0.4 the hat is a short one ending at -0.38. The
        // brim comes last and closes the crown's lower edge.
        const float top = upTo(f, 0.9f);
        rectOn(c, f, 0.14f, top, 0.86f, 0.12f, 0.04f, h);
        rectOn(c, f, 0.14f, -0.06f, 0.86f, 0.06f, 0.0f, k.accent);
        ellipseOn(c, f, 0.5f, 0.12f, 0.66f, 0.07f, h);
    } else if (style == "fedora" || style == "bowler") {
        const float top = upTo(f, style == "fedora" ? 0.4f : 0.34f);
        if (style == "fedora") c.fill(polyOn(f, {{0.12f, 0.14f}, {0.2f, top}, {0.5f, top + 0.08f}, {0.8f, top}, {0.88f, 0.14f}}), h);
        else ellipseOn(c, f, 0.5f, 0.14f, 0.4f, 0.14f - top, h);
        rectOn(c, f, 0.13f, 0.0f, 0.87f, 0.1f, 0.0f, k.accent);
        ellipseOn(c, f, 0.5f, 0.14f, style == "fedora" ? 0.7f : 0.55f, 0.07f, dark);
    } else if (style == "helmet" || style == "hardhat" || style == "fireman") {
        clipAbove(c, f, 0.34f);
        ellipseOn(c, f, 0.5f, 0.34f, 0.6f, std::min(0.6f, 0.32f + f.room()), h);
        c.clearClip();
        // The army helmet gets a rim and a chin strap. The other two share a brim with a ridge at
        // the front, and the fireman's brim reaches further back over the neck.
        if (style == "helmet") {
            rectOn(c, f, -0.08f, 0.24f, 1.08f, 0.38f, 0.2f, dark);
            c.line(f.at(0.3f, 0.36f).x, f.at(0.3f, 0.36f).y, f.at(0.45f, 0.95f).x, f.at(0.45f, 0.95f).y, f.v(0.05f), dark);
        } else {
            const float back = style == "fireman" ? -0.32f : -0.1f;
            rectOn(c, f, back, 0.24f, 1.14f, 0.34f, 0.2f, dark);
            rectOn(c, f, 0.44f, upTo(f, 0.2f), 0.56f, 0.26f, 0.1f, k.accent);
        }
    } else if (style == "beret") {
        ellipseOn(c, f, 0.44f, 0.06f, 0.62f, std::min(0.2f, 0.06f + f.room()), h);
        rectOn(c, f, -0.04f, 0.12f, 1.02f, 0.22f, 0.2f, dark);
    } else if (style == "bandana" || style == "headband") {
        // Both bands end at v 0.3, but the bandana's starts higher and joins the dome above it.
        // The knot's tails hang behind the head for either.
        const float v0 = style == "bandana" ? 0.04f : 0.16f;
        if (style == "bandana") {
            clipAbove(c, f, 0.3f);
            ellipseOn(c, f, 0.5f, 0.3f, 0.54f, 0.34f, h);
            c.clearClip();
        }
        rectOn(c, f, -0.04f, v0, 1.04f, 0.3f, 0.2f, h);
        c.fill(polyOn(f, {{0.04f, 0.18f}, {-0.3f, 0.4f}, {-0.2f, 0.56f}, {0.08f, 0.3f}}), dark);
    } else if (style == "hood") {
        // A cowl framing the face: the back of the head disappears in it.
        const Pt a = f.at(-0.22f, upTo(f, 0.28f)), b = f.at(1.08f, 1.08f), eye = f.at(0.64f, 0.56f);
        // The ellipse opens the rounded shell, so the face painted earlier stays visible. Its
        // centre is at u 0.64, forward of the middle, because the face looks right.
        c.fill({roundRectContour(a.x, a.y, b.x, b.y, 0.4f * std::min(f.w, f.h)),
                ellipseContour(eye.x, eye.y, f.u(0.48f), f.v(0.52f))},
               h);
    } else if (style == "crown") {
        // The middle point is the highest. With top at -0.42 the outer points stand at -0.32 and
        // the notches at -0.18.
        const float top = upTo(f, 0.42f);
        c.fill(polyOn(f, {{0.14f, 0.14f}, {0.14f, top + 0.1f}, {0.32f, top + 0.24f}, {0.5f, top}, {0.68f, top + 0.24f},
                          {0.86f, top + 0.1f}, {0.86f, 0.14f}}),
               h);
        for (float u : {0.3f, 0.5f, 0.7f}) ellipseOn(c, f, u, 0.02f, 0.05f, 0.06f, k.accent);
    } else if (style == "santa" || style == "nightcap") {
        const float top = upTo(f, 0.45f);
        // The outline leans back to a tip behind the head at u -0.16, where the bobble is placed.
        // The cuff follows, hiding the hat's lower edge.
        c.fill(polyOn(f, {{-0.02f, 0.24f}, {1.02f, 0.24f}, {0.7f, top + 0.1f}, {0.2f, top}, {-0.16f, 0.02f}}), h);
        rectOn(c, f, -0.06f, 0.1f, 1.06f, 0.3f, 0.2f, k.accent);
        ellipseOn(c, f, -0.14f, 0.04f, 0.12f, 0.13f, k.accent);
    } else if (style == "ushanka" || style == "pilot") {
        clipAbove(c, f, 0.3f);
        ellipseOn(c, f, 0.5f, 0.3f, 0.6f, std::min(0.56f, 0.3f + f.room()), h);
        c.clearClip();
        // The flap covers the ear. It comes before the fur band, which hides its upper end.
        rectOn(c, f, 0.08f, 0.2f, 0.42f, 0.78f, 0.2f, dark);
        if (style == "ushanka") rectOn(c, f, -0.06f, 0.1f, 1.06f, 0.3f, 0.2f, k.accent);
        else {
            // These goggles are pushed up on the forehead at v 0.14, clear of the eyes at 0.47.
            for (float u : {0.58f, 0.84f}) {
                ellipseOn(c, f, u, 0.14f, 0.13f, 0.14f, kInk);
                ellipseOn(c, f, u, 0.14f, 0.09f, 0.1f, k.accent);
            }
        }
    } else if (style == "visorhelmet") {
        // The shell covers the whole face with the eyes and features on it. What reaches beyond u
        // 1.06, such as a beak, still sticks out.
        rectOn(c, f, -0.08f, upTo(f, 0.22f), 1.06f, 1.02f, 0.4f, h);
        rectOn(c, f, 0.34f, 0.32f, 1.06f, 0.62f, 0.18f, k.accent);
        rectOn(c, f, 0.44f, 0.38f, 0.96f, 0.45f, 0.1f, kWhite.withAlpha(170));
        rectOn(c, f, 0.06f, 0.4f, 0.26f, 0.7f, 0.3f, dark);
    }
}

// Paints from back to front: collar, hair and mane behind, head, ear, shading, nose, then hair,
// eyes, features, animal parts and hat. The steps share just the canvas, so their order alone
// decides what covers what.
void paintHead(Paint& p) {
    const Face f = faceOf(p);
    HeadColours k;
    k.skin = p.colour;
    k.hair = p.colourParam("hrc", Rgba{60, 42, 30, 255});
    k.hat = p.colourParam("hc", p.colour.scaled(0.55f));
    // The defaults build on each other: the hat falls back to darkened skin and the accent to a
    // lighter hat colour, so k.hat must be set before this line.
    k.accent = p.colourParam("ac", mix(k.hat, kWhite, 0.55f));
    const std::string hair = p.param("hair", "short");
    const std::string hatStyle = p.param("hat", "none");
    Canvas& c = p.canvas;

    // A collar fills what the picture shows below the chin (outfits that sit low).
    if (f.y0 + f.h < p.H - 1) rectOn(c, f, 0.12f, 0.9f, 0.92f, (p.H - f.y0) / f.h, 0.15f, k.hat);
    hairBehind(c, f, hair, k.hair);
    animalBehind(c, f, p, k);
    // The corner radius 0.32 is repeated in the clip for the shading below; the two must match or
    // the tint would spill past the head or miss its corners.
    rectOn(c, f, 0, 0, 1, 1, 0.32f, k.skin);
    if (!p.listHas("face", "horse")) {  // the ear, at the back of the head
        ellipseOn(c, f, 0.27f, 0.56f, 0.09f, 0.14f, k.skin.scaled(0.88f));
        ellipseOn(c, f, 0.27f, 0.56f, 0.04f, 0.07f, k.skin.scaled(0.7f));
    }
    // Shade on the back of the face, so the head reads as turned to the right.
    c.setClip(roundRectContour(f.x0, f.y0, f.x0 + f.w, f.y0 + f.h, 0.32f * std::min(f.w, f.h)));
    // The tint spans the full width from v 0.55 down, so it darkens the lower half of the face.
    // The rectangle is larger than the head and relies on the clip for its shape.
    rectOn(c, f, -0.1f, 0.55f, 1.1f, 1.1f, 0.0f, kInk.withAlpha(28));
    c.clearClip();
    // Snout, beak and horse bring their own nose or muzzle in animalOnTop.
    if (!p.listHas("face", "snout") && !p.listHas("face", "beak") && !p.listHas("face", "horse"))
        ellipseOn(c, f, 0.99f, 0.62f, 0.07f, 0.1f, k.skin.scaled(0.95f));  // the nose
    hairOnTop(c, f, hair, k.hair);
    eyes(c, f, p, k.accent);
    features(c, f, p, k);
    animalOnTop(c, f, p, k);
    hat(c, f, hatStyle, k);
    // Comes after all painting so that hats and ears get the edge too. The width is 6 pixels for a
    // face 100 high, and stays at 1.2 for faces under 20.
    c.inkEdges(kInk, std::max(1.2f, 0.06f * f.h));
}

// ---- torsos ---------------------------------------------------------------------

struct Body {
    float x0, y0, x1, y1;  // the shirt, pixels
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
    // As with the face, fractions outside 0 to 1 are allowed; patterns use them to run past the
    // shirt's edges.
    Pt at(float u, float v) const { return {x0 + u * w(), y0 + v * h()}; }
};

// Expects the caller to have clipped the canvas to the shirt, since many shapes here overshoot it.
// A kind not listed, such as "plain", adds nothing.
void pattern(Canvas& c, const Body& b, const std::string& kind, Rgba main, Rgba accent) {
    const Rgba dark = main.scaled(0.72f);
    auto band = [&](float v0, float v1, Rgba col) {
        // The bands start and end 0.1 outside the shirt, so the clip gives them their ends and
        // they reach the rounded sides.
        const Pt a = b.at(-0.1f, v0), z = b.at(1.1f, v1);
        c.rect(a.x, a.y, z.x, z.y, col);
    };
    if (kind == "stripes")
        for (int i = 0; i < 4; ++i) band(0.12f + 0.22f * i, 0.22f + 0.22f * i, accent);
    else if (kind == "camo") {
        // Rows hold u, v and radius. The loop below counts to 6, so a row added here needs a new
        // limit there.
        const float spots[][3] = {{0.2f, 0.2f, 0.18f}, {0.7f, 0.15f, 0.2f}, {0.45f, 0.5f, 0.22f},
                                  {0.85f, 0.62f, 0.16f}, {0.15f, 0.75f, 0.2f}, {0.6f, 0.88f, 0.15f}};
        for (int i = 0; i < 6; ++i) {
            const Pt q = b.at(spots[i][0], spots[i][1]);
            c.ellipse(q.x, q.y, spots[i][2] * b.w(), spots[i][2] * b.h() * 0.7f, i % 2 ? accent : dark);
        }
    } else if (kind == "suit" || kind == "tux" || kind == "tie") {
        const Rgba shirt = kind == "tie" ? mix(main, kWhite, 0.8f) : kWhite;
        c.fill(Contour{b.at(0.34f, 0.0f), b.at(0.78f, 0.0f), b.at(0.58f, 0.6f)}, shirt);
        // The lapels are painted over the white front and narrow it to a V. The "tie" kind has
        // none and shows a pale shirt in the main colour instead.
        if (kind != "tie") {
            c.fill(Contour{b.at(0.3f, 0.0f), b.at(0.46f, 0.0f), b.at(0.56f, 0.58f), b.at(0.4f, 0.4f)}, dark);
            c.fill(Contour{b.at(0.82f, 0.0f), b.at(0.66f, 0.0f), b.at(0.58f, 0.58f), b.at(0.76f, 0.36f)}, dark);
        }
        // The bow is two triangles meeting at (0.56, 0.08); "suit" and "tie" get the long tie.
        if (kind == "tux") {
            c.fill(Contour{b.at(0.44f, 0.02f), b.at(0.56f, 0.08f), b.at(0.44f, 0.14f)}, accent);
            c.fill(Contour{b.at(0.68f, 0.02f), b.at(0.56f, 0.08f), b.at(0.68f, 0.14f)}, accent);
        } else {
            c.fill(Contour{b.at(0.52f, 0.04f), b.at(0.62f, 0.04f), b.at(0.64f, 0.46f), b.at(0.57f, 0.56f), b.at(0.5f, 0.46f)}, accent);
        }
    } else if (kind == "vest") {
        c.fill(Contour{b.at(0.3f, 0.0f), b.at(0.85f, 0.0f), b.at(0.9f, 1.0f), b.at(0.25f, 1.0f)}, accent);
        // The main colour is painted back over the vest to open its neck.
        c.fill(Contour{b.at(0.5f, 0.0f), b.at(0.64f, 0.0f), b.at(0.57f, 0.4f)}, main);
    } else if (kind == "dots") {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // The middle row is shifted by 0.15, half the column spacing, so the dots are
                // staggered.
                const Pt q = b.at(0.2f + 0.3f * i + 0.15f * (j % 2), 0.18f + 0.32f * j);
                // Both radii come from the width, so the dots stay round on a tall or broad body.
                c.ellipse(q.x, q.y, 0.07f * b.w(), 0.07f * b.w(), accent);
            }
    } else if (kind == "chevron") {
        for (int i = 0; i < 3; ++i) {
            const float v = 0.2f + 0.25f * i;
            c.polyline({b.at(0.1f, v), b.at(0.5f, v + 0.14f), b.at(0.9f, v)}, 0.08f * b.h(), accent);
        }
    } else if (kind == "zip") {
        // at() works out x from u alone and y from v alone, so the 0 passed where just y is wanted
        // has no effect.
        c.line(b.at(0.56f, 0.0f).x, b.at(0, 0).y, b.at(0.56f, 1.0f).x, b.at(0, 1).y, 0.05f * b.w(), accent);
        c.roundRect(b.at(0.66f, 0.2f).x, b.at(0, 0.2f).y, b.at(0.86f, 0.38f).x, b.at(0, 0.38f).y, 0.03f * b.w(), dark);
    } else if (kind == "apron") {
        c.roundRect(b.at(0.3f, 0.3f).x, b.at(0, 0.3f).y, b.at(0.92f, 1.1f).x, b.at(0, 1.1f).y, 0.06f * b.w(), accent);
        c.line(b.at(0.36f, 0.3f).x, b.at(0, 0.3f).y, b.at(0.5f, 0.0f).x, b.at(0, 0.0f).y, 0.05f * b.w(), accent);
    } else if (kind == "sash" || kind == "cross") {
        c.line(b.at(0.1f, 0.0f).x, b.at(0, 0).y, b.at(0.95f, 0.95f).x, b.at(0, 0.95f).y, 0.16f * b.w(), accent);
        if (kind == "cross") c.line(b.at(0.9f, 0.0f).x, b.at(0, 0).y, b.at(0.1f, 0.95f).x, b.at(0, 0.95f).y, 0.16f * b.w(), accent);
    } else if (kind == "check") {
        for (int i = 0; i < 4; ++i) {
            // Stripes run both ways with alpha 170, about two thirds. Where two cross, the cover
            // rises to about 0.89, which gives the darker squares of a woven check.
            band(0.05f + 0.25f * i, 0.12f + 0.25f * i, accent.withAlpha(170));
            const Pt a = b.at(0.05f + 0.25f * i, -0.1f), z = b.at(0.12f + 0.25f * i, 1.1f);
            c.rect(a.x, a.y, z.x, z.y, accent.withAlpha(170));
        }
    } else if (kind == "hazard") {
        // The bars slant 0.2 to the right on their way down, so they must start left of the shirt:
        // the one at i = -1 begins at u -0.2 and fills the lower left corner.
        for (int i = -2; i < 6; ++i)
            c.fill(Contour{b.at(0.2f * i, 0.4f), b.at(0.2f * i + 0.1f, 0.4f), b.at(0.2f * i + 0.3f, 0.62f),
                           b.at(0.2f * i + 0.2f, 0.62f)},
                   kInk);
        // Two solid bands close the slanted bars above and below.
        band(0.36f, 0.4f, kInk);
        band(0.62f, 0.66f, kInk);
    } else if (kind == "gi") {
        c.fill(Contour{b.at(0.3f, 0.0f), b.at(0.48f, 0.0f), b.at(0.85f, 0.7f), b.at(0.7f, 0.72f)}, mix(main, kWhite, 0.3f));
    } else if (kind == "ghillie") {
        for (int i = 0; i < 14; ++i) {
            // i % 3 spreads the tufts over three heights, 0.1, 0.38 and 0.66, and they overlap
            // because each hangs 0.38 down.
            const float u = 0.04f + 0.07f * i, v = 0.1f + 0.28f * (i % 3);
            c.fill(Contour{b.at(u, v), b.at(u + 0.09f, v + 0.02f), b.at(u + 0.03f, v + 0.38f)}, i % 2 ? accent : dark);
        }
    } else if (kind == "armor" || kind == "robot") {
        for (int i = 0; i < 3; ++i) {
            // The plates are 0.24 high and 0.3 apart, so 0.06 of shirt shows between them.
            const Pt a = b.at(0.12f, 0.08f + 0.3f * i), z = b.at(0.9f, 0.32f + 0.3f * i);
            c.roundRect(a.x, a.y, z.x, z.y, 0.06f * b.w(), i == 0 ? accent : mix(main, accent, 0.35f));
        }
        if (kind == "robot")
            for (int i = 0; i < 3; ++i) {
                const Pt q = b.at(0.62f + 0.1f * i, 0.2f);
                c.ellipse(q.x, q.y, 0.035f * b.w(), 0.035f * b.w(), i == 1 ? Rgba{240, 60, 60, 255} : Rgba{90, 230, 120, 255});
            }
    }
}

// Called after the shirt's clip is cleared, so its size must keep it on the chest by itself. It
// sits at u 0.6, forward of the middle, as the body faces right.
void emblem(Canvas& c, const Body& b, const std::string& kind, Rgba colour) {
    const Pt q = b.at(0.6f, 0.34f);
    // The size follows the tighter direction: a shirt of 80 × 100 pixels gives min(80, 120) × 0.16
    // = 12.8.
    const float r = 0.16f * std::min(b.w(), b.h() * 1.2f);
    if (kind == "star") {
        Contour s;
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart alternate between the full radius and 0.45 of it.
            // Starting at -90 degrees puts a tip at the top, since y runs down.
            const float t = -kPi / 2 + kPi * i / 5, k = i % 2 ? 0.45f * r : r;
            s.push_back({q.x + k * std::cos(t), q.y + k * std::sin(t)});
        }
        c.fill(s, colour);
    } else if (kind == "bolt") {
        c.fill(Contour{{q.x + 0.2f * r, q.y - r}, {q.x - 0.5f * r, q.y + 0.15f * r}, {q.x, q.y + 0.15f * r},
                       {q.x - 0.2f * r, q.y + r}, {q.x + 0.5f * r, q.y - 0.15f * r}, {q.x, q.y - 0.15f * r}},
               colour);
    } else if (kind == "skull") {
        c.ellipse(q.x, q.y - 0.1f * r, 0.8f * r, 0.7f * r, colour);
        c.rect(q.x - 0.4f * r, q.y + 0.3f * r, q.x + 0.4f * r, q.y + 0.75f * r, colour);
        for (float s : {-0.35f, 0.35f}) c.ellipse(q.x + s * r, q.y - 0.05f * r, 0.22f * r, 0.25f * r, kInk);
    } else if (kind == "heart") {
        // Two round lobes and a triangle. The triangle's upper corners at 0.88 stay just inside
        // the lobes, which reach 0.9, so the sides run on without a step.
        c.ellipse(q.x - 0.4f * r, q.y - 0.3f * r, 0.5f * r, 0.5f * r, colour);
        c.ellipse(q.x + 0.4f * r, q.y - 0.3f * r, 0.5f * r, 0.5f * r, colour);
        c.fill(Contour{{q.x - 0.88f * r, q.y - 0.15f * r}, {q.x + 0.88f * r, q.y - 0.15f * r}, {q.x, q.y + 0.8f * r}}, colour);
    } else if (kind == "ring") {
        c.ring(q.x, q.y, r, 0.6f * r, colour);
    }
}

// Works from back to front: legs, back arm, shirt with pattern and emblem, belt, front arm, and
// the edge ink at the end. The entry's colour is the shirt's, and the sleeves follow it unless
// given their own.
void paintTorso(Paint& p) {
    Canvas& c = p.canvas;
    const Rgba main = p.colour;
    const Rgba legs = p.colourParam("legs", Rgba{52, 58, 72, 255});
    const Rgba skin = p.colourParam("skin", Rgba{224, 172, 105, 255});
    const Rgba accent = p.colourParam("ac", mix(main, kWhite, 0.5f));
    const Rgba sleeves = p.colourParam("sleeves", main);
    const Rgba shoes{40, 34, 32, 255};
    const float W = p.W, H = p.H;
    // Limbs keep their thickness whatever the box's proportions.
    const float limb = std::min(0.22f * W, 0.17f * H);

    // Legs: the back one darker, both ending in shoes that point forward.
    const float hip = 0.6f * H, foot = H - 0.08f * H;
    // x positions are in pixels. The back leg comes first in the list, so the front one overlaps
    // it.
    struct Leg {
        float hipX, footX;
        float shade;
    };
    for (const Leg& leg : {Leg{0.36f * W, 0.3f * W, 0.78f}, Leg{0.58f * W, 0.62f * W, 1.0f}}) {
        // The leg ends 0.3 of a limb above the ankle line, inside the shoe, whose top is at 0.55,
        // so its end is hidden.
        c.capsule(leg.hipX, hip, leg.footX, foot - 0.3f * limb, limb, legs.scaled(leg.shade));
        // The shoe reaches 0.5 of a limb behind the foot but 0.95 ahead of it, which makes it
        // point forward.
        c.roundRect(leg.footX - 0.5f * limb, foot - 0.55f * limb, std::min(W - 0.5f, leg.footX + 0.95f * limb), H - 0.5f,
                    0.3f * limb, shoes.scaled(leg.shade + 0.2f));
    }
    // The game puts the gun's grip at the top middle of this picture, hanging
    // down over the chest: the back hand holds the grip, the front arm reaches
    // out under the barrel.
    const Pt gripHand{0.5f * W, 0.42f * H}, elbow{0.84f * W, 0.36f * H}, frontHand{0.78f * W, 0.2f * H};
    c.capsule(0.3f * W, 0.14f * H, gripHand.x, gripHand.y, 0.85f * limb, sleeves.scaled(0.72f));
    c.ellipse(gripHand.x, gripHand.y, 0.5f * limb, 0.5f * limb, skin.scaled(0.85f));

    // The body fills the box's width: a shirt with a rounded chest, a belly on
    // the broad ones.
    const Body b{0.06f * W, 0.02f * H, 0.86f * W, 0.66f * H};
    // The same outline serves as the shirt's fill and as the clip for its pattern, so the two
    // can't drift apart.
    const Contour shirt = roundRectContour(b.x0, b.y0, b.x1, b.y1, 0.28f * std::min(b.w(), b.h()));
    c.fill(shirt, main);
    // A 130 × 100 picture counts as broad and gets the belly. It bulges slightly past the shirt at
    // the front and below, so it is painted before the clip is set.
    if (W / H > 1.25f) c.ellipse(b.at(0.58f, 0.7f).x, b.at(0, 0.7f).y, 0.44f * b.w(), 0.34f * b.h(), main);
    c.setClip(shirt);
    pattern(c, b, p.param("pattern", "plain"), main, accent);
    // Light from the front and above: the back of the body in shade.
    c.rect(b.x0, b.y0, b.at(0.22f, 0).x, b.y1, kInk.withAlpha(40));
    // The front arm passes the shirt's edge: its elbow is at 0.84 of the width and the shirt ends
    // at 0.86, so the clip must be off by then.
    c.clearClip();
    emblem(c, b, p.param("emblem", "none"), accent);
    // Belt.
    c.rect(b.x0 + 0.04f * b.w(), 0.6f * H, b.x1 - 0.04f * b.w(), 0.66f * H, Rgba{38, 32, 30, 255});
    // The belt runs from 0.6 to 0.66 of the height, over the hips and down to the shirt's lower
    // edge, and so hides where the legs begin. The buckle is a little lower than the belt is high.
    c.rect(0.56f * W, 0.605f * H, 0.64f * W, 0.655f * H, Rgba{200, 170, 80, 255});
    // The front arm over the body, bent forward under the barrel, outlined
    // so that it stands out against a shirt of its own colour.
    const float ink = std::max(1.2f, 0.035f * std::min(W, 1.3f * H));
    const Contour arm{{0.62f * W, 0.14f * H}, elbow, frontHand};
    // The ink line is wider by twice the ink, so one ink width shows on either side of the sleeve.
    // The hand's radius grows by one ink width for the same rim. Each dark shape must come before
    // its coloured one.
    c.polyline(arm, 0.9f * limb + 2 * ink, kInk);
    c.polyline(arm, 0.9f * limb, sleeves);
    c.ellipse(frontHand.x, frontHand.y, 0.5f * limb + ink, 0.5f * limb + ink, kInk);
    c.ellipse(frontHand.x, frontHand.y, 0.5f * limb, 0.5f * limb, skin);
    c.inkEdges(kInk, ink);
}

// ---- armour ---------------------------------------------------------------------

// A riveted plate painted over an outline piece: lit from the top, darker below.
void plate(Paint& p, const Piece& piece, Rgba colour) {
    // Both shadings use the picture's height, not the piece's own, so light and dark run on evenly
    // across neighbouring pieces.
    Canvas& c = p.canvas;
    const Contour shape = pieceContour(p, piece);
    c.fill(shape, colour);
    c.setClip(shape);
    // The white is strongest at the top, 0.28, and fades to nothing at about 0.45 of the height.
    c.fill(std::vector<Contour>{shape}, kWhite, [&](float, float y) { return 0.28f * std::clamp(1 - 2.2f * y / p.H, 0.0f, 1.0f); });
    // The dark starts at 0.6 of the height and grows to 0.3 at the lower edge, so a strip in
    // between keeps the plain colour.
    c.fill(std::vector<Contour>{shape}, kInk, [&](float, float y) { return 0.3f * std::clamp(2.5f * y / p.H - 1.5f, 0.0f, 1.0f); });
    c.clearClip();
}

void paintHelmet(Paint& p) {
    Outline o;
    // If the entry has no usable outline, nothing is painted; p.error is handed over to receive
    // the reason.
    if (!entryOutline(p.entry, o, p.error)) return;
    // The body piece takes the full colour and other roles a darker one, so attached parts stand
    // apart from the shell.
    for (const Piece& piece : o.pieces) plate(p, piece, piece.role == PieceRole::Body ? p.colour : p.colour.scaled(0.72f));
    Canvas& c = p.canvas;
    // The visor across the eyes and the plate's ridge and rivets.
    const Contour visor = p.poly({{0.3f, 0.5f}, {0.97f, 0.46f}, {0.95f, 0.68f}, {0.34f, 0.7f}});
    c.fill(visor, Rgba{28, 40, 52, 255});
    c.fill(p.poly({{0.46f, 0.52f}, {0.8f, 0.5f}, {0.78f, 0.55f}, {0.46f, 0.57f}}), Rgba{150, 210, 240, 200});
    // The ridge ends at 0.42 of the height, above the visor's upper edge at 0.46 to 0.5.
    c.capsule(0.5f * p.W, 0.06f * p.H, 0.5f * p.W, 0.42f * p.H, 0.07f * p.W, p.colour.scaled(0.8f));
    // Both radii come from the width, which keeps the rivets round in a picture that isn't square.
    for (float x : {0.12f, 0.88f}) c.ellipse(x * p.W, 0.62f * p.H, 0.025f * p.W, 0.025f * p.W, p.colour.scaled(0.5f));
    c.inkEdges(kInk, 0.03f * p.W);
}

void paintVest(Paint& p) {
    Outline o;
    // As for the helmet, a failed outline leaves the canvas untouched.
    if (!entryOutline(p.entry, o, p.error)) return;
    for (const Piece& piece : o.pieces) plate(p, piece, piece.role == PieceRole::Body ? p.colour : p.colour.scaled(0.8f));
    Canvas& c = p.canvas;
    // Straps, pouches and the chest plate's edge.
    c.roundRect(0.28f * p.W, 0.5f * p.H, 0.46f * p.W, 0.82f * p.H, 0.02f * p.W, p.colour.scaled(0.7f));
    // The second pouch mirrors the first about the middle: 0.28 to 0.46 against 0.54 to 0.72. The
    // shoulder straps at 0.36 and 0.64 are paired in the same way, so move both sides together.
    c.roundRect(0.54f * p.W, 0.5f * p.H, 0.72f * p.W, 0.82f * p.H, 0.02f * p.W, p.colour.scaled(0.7f));
    c.rect(0.22f * p.W, 0.38f * p.H, 0.78f * p.W, 0.44f * p.H, p.colour.scaled(0.6f));
    c.line(0.36f * p.W, 0.02f * p.H, 0.36f * p.W, 0.36f * p.H, 0.04f * p.W, p.colour.scaled(0.6f));
    c.line(0.64f * p.W, 0.02f * p.H, 0.64f * p.W, 0.36f * p.H, 0.04f * p.W, p.colour.scaled(0.6f));
    // Inked last, so that plates, pouches and straps are on the canvas before the edges are drawn.
    c.inkEdges(kInk, 0.025f * p.W);
}

} // namespace

// The one function here that other code can call; the painters themselves are local to the file.
// An entry already stored under one of these four names is replaced.
void addFigurePainters(PainterTable& table) {
    table["head"] = {paintHead};
    table["torso"] = {paintTorso};
    table["helmet"] = {paintHelmet};
    table["vest"] = {paintVest};
}

} // namespace velvo_assets
