// The screens' pictures as one family: rounded buttons with a lip and a
// gloss, glyphs drawn as shapes, panels with a header band, the logo. These
// are never mirrored, so they may carry their label, centred in its box.
#include <algorithm>
#include <cmath>

#include "assets/paint/Paint.h"

namespace velvo_assets {

namespace {

// The dark ink for marks that stand on a light colour, where white would not show.
const Rgba kPanelInk{42, 46, 53, 255};

// Picks ink that stands out from c: dark above a luminance of 0.6, white at 0.6 and below.
Rgba inkFor(Rgba c) { return c.luminance() > 0.6f ? kPanelInk : kWhite; }

// Ten points 36 degrees apart, taking turns between the outer and the inner radius. The walk
// starts at -90 degrees, which points up because y runs down. With r = 10 the first tip is 10
// above the centre and the next point lies at radius 4.5.
Contour starContour(float cx, float cy, float r, float inner = 0.45f) {
    Contour c;
    for (int i = 0; i < 10; ++i) {
        const float t = -kPi / 2 + kPi * i / 5;
        const float k = (i % 2 == 0) ? r : r * inner;
        c.push_back({cx + k * std::cos(t), cy + k * std::sin(t)});
    }
    return c;
}

// Points go in pairs, two at the full radius and then two at 0.76 of it, so 32 points give eight
// teeth with flat tops. The half step in the angle sets the first tooth off from angle 0.
Contour gearContour(float cx, float cy, float r) {
    Contour teeth;
    for (int i = 0; i < 32; ++i) {
        const float t = 2 * kPi * (i + 0.5f) / 32;
        const float k = (i / 2) % 2 == 0 ? r : r * 0.76f;
        teeth.push_back({cx + k * std::cos(t), cy + k * std::sin(t)});
    }
    return teeth;
}

// A glyph centred at (cx, cy) in a square of side s.
void glyph(Canvas& c, const std::string& name, float cx, float cy, float s, Rgba col) {
    // Every shape is placed in half sides from the centre: P(-1, -1) is the square's upper left
    // corner and P(1, 1) its lower right. For s = 100, P(0.5, 0) lies 25 pixels right of the
    // centre and t is 16. A name that matches no branch draws nothing, so names from the manifest
    // go through readGlyph first.
    const float h = s / 2, t = 0.16f * s;
    auto P = [&](float u, float v) { return Pt{cx + u * h, cy + v * h}; };
    // Both names give the same arrow, pointing left.
    if (name == "back" || name == "arrow") {
        c.fill(Contour{P(-0.9f, 0), P(-0.1f, -0.75f), P(-0.1f, -0.3f), P(0.85f, -0.3f), P(0.85f, 0.3f), P(-0.1f, 0.3f), P(-0.1f, 0.75f)}, col);
    } else if (name == "cog") {
        // The hub goes into the same fill as the gear, as a hole in it. Painting it on top would
        // need the colour behind the glyph, which is not known here.
        c.fill({gearContour(cx, cy, 0.9f * h), ellipseContour(cx, cy, 0.32f * h, 0.32f * h)}, col);
    } else if (name == "trophy") {
        c.fill(Contour{P(-0.6f, -0.8f), P(0.6f, -0.8f), P(0.5f, -0.1f), P(0.15f, 0.2f), P(-0.15f, 0.2f), P(-0.5f, -0.1f)}, col);
        // Each handle is a large and a small ellipse in one fill, like the cog's hub. Their inner
        // sides lie within the cup, which has the same colour.
        c.fill({ellipseContour(cx - 0.6f * h, cy - 0.45f * h, 0.32f * h, 0.3f * h), ellipseContour(cx - 0.6f * h, cy - 0.45f * h, 0.16f * h, 0.15f * h)}, col);
        c.fill({ellipseContour(cx + 0.6f * h, cy - 0.45f * h, 0.32f * h, 0.3f * h), ellipseContour(cx + 0.6f * h, cy - 0.45f * h, 0.16f * h, 0.15f * h)}, col);
        c.rect(cx - 0.1f * h, cy + 0.15f * h, cx + 0.1f * h, cy + 0.6f * h, col);
        c.roundRect(cx - 0.5f * h, cy + 0.55f * h, cx + 0.5f * h, cy + 0.85f * h, 0.08f * h, col);
    } else if (name == "share") {
        const Pt a = P(-0.55f, 0), b = P(0.55f, -0.55f), d = P(0.55f, 0.55f);
        c.line(a.x, a.y, b.x, b.y, 0.7f * t, col);
        c.line(a.x, a.y, d.x, d.y, 0.7f * t, col);
        // The discs come after the lines and cover their ends.
        for (const Pt& q : {a, b, d}) c.ellipse(q.x, q.y, 0.3f * h, 0.3f * h, col);
    } else if (name == "cart") {
        c.polyline({P(-0.95f, -0.7f), P(-0.65f, -0.7f), P(-0.4f, 0.35f), P(0.6f, 0.35f)}, t, col);
        c.fill(Contour{P(-0.6f, -0.45f), P(0.9f, -0.45f), P(0.7f, 0.15f), P(-0.45f, 0.15f)}, col);
        c.ellipse(P(-0.3f, 0.7f).x, P(0, 0.7f).y, 0.17f * h, 0.17f * h, col);
        c.ellipse(P(0.5f, 0.7f).x, P(0, 0.7f).y, 0.17f * h, 0.17f * h, col);
    } else if (name == "hanger") {
        c.polyline({P(-0.15f, -0.45f), P(-0.15f, -0.62f), P(0.05f, -0.82f), P(0.22f, -0.62f), P(0.0f, -0.38f), P(0.0f, -0.2f)}, 0.6f * t, col);
        c.polyline({P(0.0f, -0.2f), P(0.9f, 0.45f), P(-0.9f, 0.45f), P(0.0f, -0.2f)}, t, col, true);
    } else if (name == "skull") {
        c.ellipse(cx, cy - 0.12f * h, 0.8f * h, 0.7f * h, col);
        c.roundRect(cx - 0.45f * h, cy + 0.3f * h, cx + 0.45f * h, cy + 0.85f * h, 0.1f * h, col);
        // The eyes, nose and tooth gaps are painted over the head, not cut out, so they need a
        // colour that contrasts with col.
        const Rgba hole = col.luminance() > 0.5f ? kPanelInk : kWhite;
        c.ellipse(cx - 0.32f * h, cy - 0.05f * h, 0.22f * h, 0.24f * h, hole);
        c.ellipse(cx + 0.32f * h, cy - 0.05f * h, 0.22f * h, 0.24f * h, hole);
        c.fill(Contour{P(0, 0.2f), P(0.1f, 0.38f), P(-0.1f, 0.38f)}, hole);
        // The three gaps are centred 0.25 of a half side apart and are each 0.1 wide. They end
        // exactly at the jaw's lower edge.
        for (int i = -1; i <= 1; ++i) c.rect(cx + (0.25f * i - 0.05f) * h, cy + 0.6f * h, cx + (0.25f * i + 0.05f) * h, cy + 0.85f * h, hole);
    } else if (name == "play" || name == "video") {
        if (name == "video") c.roundRect(cx - 0.95f * h, cy - 0.7f * h, cx + 0.95f * h, cy + 0.7f * h, 0.25f * h, col);
        // For "video" the triangle lies on a plate already painted in col, so it takes a
        // contrasting colour. For "play" it is the whole glyph and takes col itself.
        const Rgba tri = name == "video" ? (col.luminance() > 0.5f ? kPanelInk : kWhite) : col;
        c.fill(Contour{P(-0.3f, -0.45f), P(0.5f, 0), P(-0.3f, 0.45f)}, tri);
    } else if (name == "close") {
        c.capsule(cx - 0.6f * h, cy - 0.6f * h, cx + 0.6f * h, cy + 0.6f * h, t * 1.3f, col);
        c.capsule(cx + 0.6f * h, cy - 0.6f * h, cx - 0.6f * h, cy + 0.6f * h, t * 1.3f, col);
    } else if (name == "check") {
        c.polyline({P(-0.65f, 0.0f), P(-0.2f, 0.5f), P(0.7f, -0.55f)}, t * 1.3f, col);
    } else if (name == "lock") {
        // The ring runs from 0.8 above the centre to 0.2 below it, and the body starts 0.2 above,
        // so only the upper arc shows as the shackle.
        c.ring(cx, cy - 0.3f * h, 0.5f * h, 0.32f * h, col);
        c.roundRect(cx - 0.7f * h, cy - 0.2f * h, cx + 0.7f * h, cy + 0.85f * h, 0.15f * h, col);
    } else if (name == "star") {
        // A five-pointed star reaches its full radius upwards but only about 0.81 of it downwards,
        // so it is moved down a little to look centred.
        c.fill(starContour(cx, cy + 0.05f * h, 0.95f * h), col);
    } else if (name == "coin") {
        // The coin has its own golds and ignores col.
        c.ellipse(cx, cy, 0.9f * h, 0.9f * h, Rgba{245, 197, 66, 255});
        c.fill(starContour(cx, cy, 0.5f * h), Rgba{255, 230, 140, 255});
    } else if (name == "info") {
        c.ellipse(cx, cy - 0.55f * h, 0.17f * h, 0.17f * h, col);
        c.roundRect(cx - 0.15f * h, cy - 0.2f * h, cx + 0.15f * h, cy + 0.75f * h, 0.1f * h, col);
    } else if (name == "gun") {
        c.fill(Contour{P(-0.9f, -0.45f), P(0.9f, -0.45f), P(0.9f, -0.05f), P(-0.1f, -0.05f), P(-0.3f, 0.75f), P(-0.75f, 0.75f),
                       P(-0.6f, -0.05f), P(-0.9f, -0.05f)},
               col);
    } else if (name == "up") {
        c.fill(Contour{P(0, -0.85f), P(0.75f, 0), P(0.3f, 0), P(0.3f, 0.8f), P(-0.3f, 0.8f), P(-0.3f, 0), P(-0.75f, 0)}, col);
    }
}

// This list and the branches of glyph must be kept in step. A branch missing here makes readGlyph
// reject its name, and a name here without a branch passes the check and draws nothing.
bool knownGlyph(const std::string& name) {
    static const char* names[] = {"back", "arrow", "cog", "trophy", "share", "cart", "hanger", "skull", "play", "video",
                                  "close", "check", "lock", "star", "coin", "info", "gun", "up"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The button body every screen shares: a darker lip under a rounded face, a
// gloss on the top half and a thin light rim.
void buttonBody(Canvas& c, float W, float H, float r, Rgba colour) {
    // The lip sets three lower edges. With H = 100 it is 9: the shadow runs to 100, the dark body
    // to 94.6 and the face to 87.4. The 0.126 and 0.874 in the button painters are this 1.4 *
    // 0.09, so they must change together with it.
    const float lip = 0.09f * H;
    c.roundRect(0, lip * 0.4f, W, H, r, Rgba{0, 0, 0, 60});
    c.roundRect(0, 0, W, H - lip * 0.6f, r, colour.scaled(0.62f));
    const Contour face = roundRectContour(0, 0, W, H - lip * 1.4f, r);
    c.fill(face, colour);
    // The clip keeps the gloss inside the face's rounded corners. It is cleared before the rim is
    // drawn.
    c.setClip(face);
    c.fill(std::vector<Contour>{face}, kWhite, [&](float, float y) { return y < 0.45f * H ? 0.22f : 0.0f; });
    c.clearClip();
    c.roundFrame(0, 0, W, H - lip * 1.4f, r, std::max(1.0f, 0.025f * std::min(W, H)), kWhite.withAlpha(70));
}

// False has two meanings: with p.error still empty the entry names no glyph, and with an unknown
// name the error is set. Callers that can't do without a glyph look at p.error to tell the two
// apart.
bool readGlyph(Paint& p, std::string& name) {
    name = p.param("glyph");
    if (!name.empty() && !knownGlyph(name)) {
        p.fail("unknown glyph \"" + name + "\"");
        return false;
    }
    return !name.empty();
}

void paintButton(Paint& p) {
    // The corner radius is a fraction of the shorter side, so wide and tall buttons get the same
    // kind of corner.
    const float r = p.num("r", 0.3f) * p.m();
    buttonBody(p.canvas, p.W, p.H, r, p.colour);
    // The label sits on the face, above the lip; a glyph stands left of it
    // (or alone in the middle), and labelx/labelw keep clear what the game
    // draws on the button.
    const float faceH = p.H * (1 - 0.126f), v0 = 0.1f * faceH / p.H, v1 = 0.9f * faceH / p.H;
    // labelx is the middle of the label's space and labelw its width, both in fractions of the
    // picture. The defaults give 0.08 to 0.92.
    const float cx = p.num("labelx", 0.5f), w = p.num("labelw", 0.84f);
    std::string g;
    if (readGlyph(p, g)) {
        // The glyph takes 56% of the face's height, but at most half the button's width, so it
        // still fits a narrow button.
        const float s = std::min(0.56f * faceH, 0.5f * p.W);
        const bool alone = p.entry.label.empty();
        const float left = (cx - w / 2) * p.W;
        // On a button of 200 by 100 with the default space, s is 48.9 and the space starts at 16,
        // so the glyph is centred at 16 + 4 + 24.5 = 44.5. The label below then starts at 76.9,
        // eight pixels after the glyph's square.
        glyph(p.canvas, g, alone ? p.W / 2 : left + 0.02f * p.W + s / 2, faceH / 2, s, inkFor(p.colour));
        if (!alone) {
            p.labelIn((left + 0.06f * p.W + s) / p.W, v0, cx + w / 2, v1);
            return;
        }
    }
    // Reached without a glyph, with a glyph that stands alone, and after an unknown glyph, where
    // p.error is already set.
    p.labelIn(cx - w / 2, v0, cx + w / 2, v1);
}

// The game writes the reward on the right of a video button, so the camera
// keeps to its left third.
void paintVideo(Paint& p) {
    buttonBody(p.canvas, p.W, p.H, 0.3f * p.m(), p.colour);
    const float faceH = p.H * (1 - 0.126f);
    // The square is at most 0.3 of the width and is centred at 0.24, so it ends at 0.39 at the
    // latest, clear of the label that starts at 0.42.
    const float s = std::min(0.5f * faceH, 0.3f * p.W);
    glyph(p.canvas, "video", 0.24f * p.W, faceH / 2, s, inkFor(p.colour));
    // coin=X puts a coin at X of the width, after the amount the game writes,
    // so the amount says what it counts.
    const float coin = p.num("coin", 0);
    // Without the param the value is 0 and no coin is drawn. The white passed here has no effect,
    // as the coin brings its own colours.
    if (coin > 0) glyph(p.canvas, "coin", coin * p.W, faceH / 2, s, kWhite);
    p.labelIn(0.42f, 0.1f * faceH / p.H, 0.95f, 0.9f * faceH / p.H);
}

// A small round or rounded-square button holding only a glyph.
void paintIcon(Paint& p) {
    std::string g;
    if (!readGlyph(p, g)) {
        // An unknown glyph has already set its own message. An empty error means that no glyph was
        // given, which an icon does not allow.
        if (p.error.empty()) p.fail("icon needs a glyph=");
        return;
    }
    buttonBody(p.canvas, p.W, p.H, p.num("r", 0.3f) * p.m(), p.colour);
    // The ink follows the button's brightness unless the entry sets its own.
    const Rgba ink = p.colourParam("ink", inkFor(p.colour));
    // 0.44 of the height is about the middle of the face, which ends at 0.874. The glyph's size is
    // also measured against the face, so the lip stays free.
    glyph(p.canvas, g, p.W / 2, p.H * 0.44f, 0.62f * std::min(p.W, 0.874f * p.H), ink);
}

// Just a glyph, for pictures that other pictures or labels sit beside.
void paintGlyph(Paint& p) {
    std::string g;
    if (!readGlyph(p, g)) {
        if (p.error.empty()) p.fail("glyph needs a glyph=");
        return;
    }
    // There is no button behind it, so the glyph takes the picture's own colour and a square as
    // large as the shorter side.
    glyph(p.canvas, g, p.W / 2, p.H / 2, p.m(), p.colour);
}

void paintFrame(Paint& p) {
    // The thickness never falls below one pixel, so the frame still shows on small copies of the
    // picture.
    const float t = std::max(1.0f, p.num("t", 0.08f) * p.m());
    const float r = p.num("r", 0.18f) * p.m();
    p.canvas.roundFrame(0, 0, p.W, p.H, r, t, p.colour);
    p.canvas.roundFrame(t, t, p.W - t, p.H - t, std::max(0.0f, r - t), std::max(1.0f, 0.3f * t), p.colour.withAlpha(90));
    std::string g;
    if (readGlyph(p, g)) {
        // Glyph over the label; the middle stays clear for the game's fill.
        glyph(p.canvas, g, p.W / 2, 0.4f * p.H, 0.36f * p.m(), p.colour);
        p.labelIn(0.14f, 0.64f, 0.86f, 0.86f);
        return;
    }
    p.labelIn(0.15f, 0.3f, 0.85f, 0.7f);
}

void paintPanel(Paint& p) {
    Canvas& c = p.canvas;
    const float r = 0.06f * p.m(), edge = std::max(2.0f, 0.02f * p.m());
    // The darker shape fills the whole panel and the lighter one is set inside it, so a border of
    // the width of edge remains. It is at least two pixels wide.
    c.roundRect(0, 0, p.W, p.H, r, p.colour.scaled(0.5f));
    const Contour inside = roundRectContour(edge, edge, p.W - edge, p.H - edge, r - edge / 2);
    c.fill(inside, p.colour);
    // The header band, and a bright rule under it: deep enough on the small
    // popups to hold their question (written 0.2 of their height from the top).
    const float band = p.num("band", p.H <= 0.8f * p.W ? 0.32f : 0.12f) * p.H;
    // The band and its rule are drawn over the full width, and the clip cuts them to the rounded
    // inside so that the border stays whole. By default a panel of 400 by 300 counts as a small
    // popup, since 300 is under 0.8 * 400, and its band is 96 deep; one of 300 by 400 gets 48.
    c.setClip(inside);
    c.rect(0, 0, p.W, edge + band, mix(p.colour, kWhite, 0.12f));
    c.rect(0, edge + band, p.W, edge + band + std::max(1.0f, 0.012f * p.H), p.colourParam("ac", Rgba{0, 176, 237, 255}));
    // A faint gloss on the upper 40% of the band, with a hard lower edge.
    c.fill(std::vector<Contour>{inside}, kWhite, [&](float, float y) { return y < edge + 0.4f * band ? 0.06f : 0.0f; });
    c.clearClip();
    // The label takes the middle 70% of the band's height, so it moves along when band= changes.
    p.labelIn(0.1f, (edge + band * 0.15f) / p.H, 0.9f, (edge + band * 0.85f) / p.H);
}

void paintBar(Paint& p) {
    Canvas& c = p.canvas;
    // Half the shorter side as radius makes the ends full half circles.
    const float r = p.m() / 2;
    c.roundRect(0, 0, p.W, p.H, r, p.colour);
    const Contour bar = roundRectContour(0, 0, p.W, p.H, r);
    c.setClip(bar);
    // On a colour with a luminance above 0.8 the white strip gets alpha 0, as it would hardly show
    // there.
    c.rect(0, 0, p.W, 0.35f * p.H, kWhite.withAlpha(p.colour.luminance() > 0.8f ? 0 : 50));
    c.rect(0, 0.8f * p.H, p.W, p.H, Rgba{0, 0, 0, 28});
    c.clearClip();
    p.labelIn(0.08f, 0.1f, 0.92f, 0.9f);
}

Contour heartContour(const Paint& p, bool rightHalfOnly) {
    // The classic heart curve, fitted to the picture (the half picture holds
    // the right half of the same heart, point of the curve on its left edge).
    Contour c;
    const int n = 72;
    const float xMax = 16, yTop = 12.0f, yBottom = -17.0f;
    for (int i = 0; i <= n; ++i) {
        // The whole heart runs t once around to 2 * pi. The half stops at pi, where x has gone
        // from 0 out to 16 and back to 0, so the closing edge is the straight left side.
        const float t = (rightHalfOnly ? kPi * i / n : 2 * kPi * i / n);
        // The sine is negative on the left half. pow accepts a negative base only with a whole
        // exponent, so the 3 can't become a fraction.
        const float x = 16 * std::pow(std::sin(t), 3.0f);
        const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // The whole heart spans -16 to 16 and is moved into 0 to 1. The half spans 0 to 16, so it
        // is stretched to the picture's full width.
        const float u = rightHalfOnly ? x / xMax : (x + xMax) / (2 * xMax);
        // Turns the curve's upward y into a fraction from the top. At t = 0, y is 5 and v is 0.24,
        // the notch; at t = pi, y is -17 and v is 1, the point at the bottom.
        const float v = (yTop - y) / (yTop - yBottom);
        // The clamp keeps rounding at the ends of the curve from putting a point just outside the
        // picture.
        c.push_back(p.at(std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)));
    }
    return c;
}

void paintHeart(Paint& p) {
    const Contour heart = heartContour(p, false);
    p.canvas.fill(heart, p.colour);
    // The clip holds the highlight inside the heart whatever the picture's proportions.
    p.canvas.setClip(heart);
    p.canvas.ellipse(0.3f * p.W, 0.28f * p.H, 0.12f * p.W, 0.08f * p.H, kWhite.withAlpha(120));
    p.canvas.clearClip();
    p.labelIn(0.22f, 0.15f, 0.78f, 0.55f);
}

void paintHalfHeart(Paint& p) { p.canvas.fill(heartContour(p, true), p.colour); }

void paintCross(Paint& p) {
    const float r = p.m() / 2;
    p.canvas.ellipse(p.W / 2, p.H / 2, r, r, p.colour.scaled(0.6f));
    // The face is smaller than the dark disc and set a little higher, so the rim is 0.10 of the
    // radius at the top and 0.18 at the bottom, which reads as a lip like the buttons'.
    p.canvas.ellipse(p.W / 2, p.H / 2 - 0.04f * r, r * 0.88f, r * 0.86f, p.colour);
    glyph(p.canvas, "close", p.W / 2, p.H / 2 - 0.04f * r, r, kWhite);
}

void paintCheck(Paint& p) {
    Rgba mark = p.colour;
    // With disc= above 0 the picture's colour goes to the disc and the mark turns white. Otherwise
    // the mark itself takes the colour.
    if (p.num("disc", 0) > 0) {
        p.canvas.ellipse(p.W / 2, p.H / 2, p.m() / 2, p.m() / 2, p.colour);
        mark = kWhite;
    }
    glyph(p.canvas, "check", p.W / 2, p.H / 2, 0.8f * p.m(), mark);
}

void paintArrow(Paint& p) {
    // Any value other than up, left or right gives the down arrow, without an error.
    const std::string dir = p.entry.param("dir", "down");
    Contour c;
    if (dir == "up") c = p.poly({{0.5f, 0.05f}, {0.95f, 0.95f}, {0.05f, 0.95f}});
    else if (dir == "left") c = p.poly({{0.05f, 0.5f}, {0.95f, 0.05f}, {0.95f, 0.95f}});
    else if (dir == "right") c = p.poly({{0.95f, 0.5f}, {0.05f, 0.95f}, {0.05f, 0.05f}});
    else c = p.poly({{0.05f, 0.05f}, {0.95f, 0.05f}, {0.5f, 0.95f}});
    p.canvas.fill(c, p.colour);
}

void paintStar(Paint& p) {
    if (p.num("disc", 0) > 0) {
        // The second disc is slightly smaller and lighter, so the first one shows as a ring around
        // it. Both are darker than the star on top.
        p.canvas.ellipse(p.W / 2, p.H / 2, p.m() / 2, p.m() / 2, p.colour.scaled(0.45f));
        p.canvas.ellipse(p.W / 2, p.H / 2, 0.44f * p.m(), 0.44f * p.m(), p.colour.scaled(0.55f));
    }
    // The centre is below the middle because a star reaches less far down than up. On a picture of
    // 100 by 100 it runs from 11 to about 87.
    p.canvas.fill(starContour(p.W / 2, p.H * 0.53f, p.m() * 0.42f), p.colour);
}

void paintPodium(Paint& p) {
    // The steps share a floor at 0.95 and differ in their tops: the middle at 0.2, the left at
    // 0.45 and the right at 0.6. The star stands over the highest.
    p.canvas.roundRect(0.05f * p.W, 0.45f * p.H, 0.35f * p.W, 0.95f * p.H, 0.04f * p.m(), p.colour.scaled(0.8f));
    p.canvas.roundRect(0.35f * p.W, 0.2f * p.H, 0.65f * p.W, 0.95f * p.H, 0.04f * p.m(), p.colour);
    p.canvas.roundRect(0.65f * p.W, 0.6f * p.H, 0.95f * p.W, 0.95f * p.H, 0.04f * p.m(), p.colour.scaled(0.65f));
    p.canvas.fill(starContour(0.5f * p.W, 0.1f * p.H, 0.09f * p.m()), p.colour);
}

void paintSkull(Paint& p) { glyph(p.canvas, "skull", p.W / 2, p.H / 2, 0.96f * p.m(), p.colour); }

void paintLock(Paint& p) {
    const float t = 0.1f * p.W;
    // The body is painted after the ring and hides its lower part, which leaves the shackle. The
    // keyhole must come after the body.
    p.canvas.ring(0.5f * p.W, 0.36f * p.H, 0.3f * p.W, 0.3f * p.W - t, p.colour);
    p.canvas.roundRect(0.1f * p.W, 0.42f * p.H, 0.9f * p.W, 0.98f * p.H, 0.08f * p.m(), p.colour);
    p.canvas.ellipse(0.5f * p.W, 0.63f * p.H, 0.08f * p.W, 0.08f * p.W, kInk);
    p.canvas.rect(0.46f * p.W, 0.63f * p.H, 0.54f * p.W, 0.82f * p.H, kInk);
}

void paintClock(Paint& p) {
    const float r = p.m() / 2;
    p.canvas.ring(p.W / 2, p.H / 2, r, r * 0.84f, p.colour);
    for (int i = 0; i < 12; ++i) {
        const float t = 2 * kPi * i / 12;
        // Every third mark starts further in, at 0.6 of the radius, and so is longer. All end at
        // 0.78, which leaves a gap to the ring's inner edge at 0.84.
        const float k0 = r * (i % 3 == 0 ? 0.6f : 0.68f), k1 = r * 0.78f;
        p.canvas.line(p.W / 2 + k0 * std::cos(t), p.H / 2 + k0 * std::sin(t), p.W / 2 + k1 * std::cos(t),
                      p.H / 2 + k1 * std::sin(t), r * 0.07f, p.colour);
    }
}

// With half the width as corner radius, a picture taller than it is wide becomes an upright
// capsule.
void paintHand(Paint& p) { p.canvas.roundRect(0, 0, p.W, p.H, p.W / 2, p.colour); }

void paintCat(Paint& p) {
    Canvas& c = p.canvas;
    // The ears come before the head, which covers their inner corners. The edges are inked last,
    // when the whole face is there.
    c.fill(p.poly({{0.12f, 0.05f}, {0.42f, 0.3f}, {0.14f, 0.45f}}), p.colour);
    c.fill(p.poly({{0.88f, 0.05f}, {0.58f, 0.3f}, {0.86f, 0.45f}}), p.colour);
    c.ellipse(0.5f * p.W, 0.58f * p.H, 0.42f * p.W, 0.38f * p.H, p.colour);
    c.ellipse(0.34f * p.W, 0.52f * p.H, 0.07f * p.W, 0.09f * p.H, kInk);
    c.ellipse(0.66f * p.W, 0.52f * p.H, 0.07f * p.W, 0.09f * p.H, kInk);
    c.fill(p.poly({{0.45f, 0.66f}, {0.55f, 0.66f}, {0.5f, 0.72f}}), kInk);
    c.inkEdges(p.colour.scaled(0.45f), 0.03f * p.m());
}

// Draws nothing itself and only sets the box for the label.
void paintText(Paint& p) { p.labelIn(0.02f, 0.05f, 0.98f, 0.95f); }

void paintLogo(Paint& p) {
    // The game's name set large on a slanted band, a sight mark beside it.
    Canvas& c = p.canvas;
    const Rgba band = p.colour.scaled(0.3f).withAlpha(220);
    // The band's corners are used again by the two strips below, which lie along its upper and
    // lower edges. When one corner moves, the strip there must move with it.
    c.fill(p.poly({{0.04f, 0.22f}, {0.98f, 0.12f}, {0.96f, 0.82f}, {0.02f, 0.9f}}), band);
    c.fill(p.poly({{0.04f, 0.22f}, {0.98f, 0.12f}, {0.98f, 0.17f}, {0.04f, 0.27f}}), p.colour);
    c.fill(p.poly({{0.02f, 0.85f}, {0.96f, 0.77f}, {0.96f, 0.82f}, {0.02f, 0.9f}}), p.colour);
    // This must come before the shadow, which reads its box from p.label.
    p.labelIn(0.08f, 0.2f, 0.92f, 0.84f);
    // A drop shadow under the name, which is written over it afterwards.
    const float dx = 0.012f * p.W, dy = 0.035f * p.H;
    const Rgba shadow{0, 0, 0, 150};
    // The shadow uses the label's own box, moved right and down by fractions of the picture. On
    // 500 by 200 that is 6 and 7 pixels.
    c.text(p.entry.label, p.label[0] + dx, p.label[1] + dy, p.label[2] + dx, p.label[3] + dy, shadow, 1e9f, &shadow);
}

} // namespace

// The kinds marked Label are exactly those whose painters call labelIn. A painter that starts or
// stops setting a label box needs its entry here changed too. The others keep the default,
// Nothing.
void addScreenPainters(PainterTable& table) {
    table["button"] = {paintButton, Carries::Label};
    table["video"] = {paintVideo, Carries::Label};
    table["icon"] = {paintIcon};
    table["glyph"] = {paintGlyph};
    table["frame"] = {paintFrame, Carries::Label};
    table["panel"] = {paintPanel, Carries::Label};
    table["bar"] = {paintBar, Carries::Label};
    table["heart"] = {paintHeart, Carries::Label};
    table["halfheart"] = {paintHalfHeart};
    table["cross"] = {paintCross};
    table["check"] = {paintCheck};
    table["arrow"] = {paintArrow};
    table["star"] = {paintStar};
    table["podium"] = {paintPodium};
    table["skull"] = {paintSkull};
    table["lock"] = {paintLock};
    table["clock"] = {paintClock};
    table["hand"] = {paintHand};
    table["cat"] = {paintCat};
    table["text"] = {paintText, Carries::Label};
    table["logo"] = {paintLogo, Carries::Label};
}

} // namespace velvo_assets
