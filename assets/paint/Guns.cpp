// Guns as silhouettes by kind, standing upright with the muzzle at the top:
// the game turns them a quarter clockwise, so the picture's left edge is the
// gun's top (lit) and its right edge the underside. Each piece of the outline
// is painted in its material; details stay inside the pieces, so the bodies
// in the shape file follow what is seen.
#include <algorithm>
#include <cmath>

#include "assets/paint/Paint.h"

namespace velvo_assets {

namespace {

// A bounding box in pixels with y down. It starts inside out, so the first point sets all four
// sides; until then empty() is true and w() and h() are hugely negative, so test empty() before
// using the other helpers. x(u) and y(v) map fractions of the box to pixels: with x0 = 10 and x1 =
// 30, x(0.5) is 20.
struct Rect {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
    float x(float u) const { return x0 + u * w(); }
    float y(float v) const { return y0 + v * h(); }
    bool empty() const { return x1 < x0; }
};

Rect bounds(const Contour& c) {
    Rect r;
    for (const Pt& q : c) {
        r.x0 = std::min(r.x0, q.x);
        r.y0 = std::min(r.y0, q.y);
        r.x1 = std::max(r.x1, q.x);
        r.y1 = std::max(r.y1, q.y);
    }
    // A contour without points leaves the box inside out, which empty() reports.
    return r;
}

struct Materials {
    Rgba body, steel, furniture, magazine, optic, detail, glow;
};

Rgba materialOf(const Materials& m, PieceRole role) {
    switch (role) {
    case PieceRole::Body: return m.body;
    case PieceRole::Barrel: return m.steel;
    case PieceRole::Brake: return m.steel.scaled(0.8f);
    case PieceRole::Guard: return m.body.scaled(0.8f);
    case PieceRole::Grip: return m.furniture;
    case PieceRole::Stock: return m.furniture.scaled(1.1f);
    case PieceRole::Magazine: return m.magazine;
    case PieceRole::Sight: return m.optic;
    case PieceRole::Detail: return m.detail;
    }
    // The switch has no default. This line answers for a role without a case, which is then
    // painted like the body.
    return m.body;
}

// Parts further back are painted first; what sits on the barrel comes last.
int layerOf(PieceRole role) {
    // The barrel and the sight come before the body, so the body covers their ends where they
    // overlap. Equal layers keep their outline order because paintGun sorts stably.
    switch (role) {
    case PieceRole::Stock: return 0;
    case PieceRole::Grip: return 1;
    case PieceRole::Magazine: return 2;
    case PieceRole::Barrel: return 3;
    case PieceRole::Sight: return 4;
    case PieceRole::Body: return 5;
    case PieceRole::Guard: return 6;
    case PieceRole::Brake: return 7;
    case PieceRole::Detail: return 8;
    }
    return 5;
}

// A piece in its material, lit along the gun's top and shaded underneath.
void shadedPiece(Canvas& c, const Contour& shape, Rgba colour) {
    const Rect r = bounds(shape);
    c.fill(shape, colour);
    c.setClip(shape);
    // The light is strongest at the left edge and gone at 35% of the width. On a piece 100 wide
    // the weight is 0.35 at x = 0, 0.175 at 17.5 and 0 from 35 on. The max keeps a very thin piece
    // from dividing by zero.
    c.fill(std::vector<Contour>{shape}, kWhite, [&](float x, float) {
        return 0.35f * std::clamp(1 - (x - r.x0) / std::max(1.0f, 0.35f * r.w()), 0.0f, 1.0f);
    });
    // The shade starts at 60% of the width, where 0.6 * 2.5 - 1.5 is 0, and reaches its full 0.35
    // at the right edge. At 80% it is 0.175.
    c.fill(std::vector<Contour>{shape}, kInk, [&](float x, float) {
        return 0.35f * std::clamp((x - r.x0) / std::max(1.0f, r.w()) * 2.5f - 1.5f, 0.0f, 1.0f);
    });
    c.clearClip();
}

// The lines divide the box into count + 1 equal parts and leave its edges free: a count of 3 gives
// 0.25, 0.5 and 0.75. With across they run from left to right, otherwise from top to bottom.
void grooves(Canvas& c, const Rect& r, int count, float thickness, Rgba colour, bool across) {
    for (int i = 1; i <= count; ++i) {
        const float t = float(i) / (count + 1);
        if (across) c.line(r.x0, r.y(t), r.x1, r.y(t), thickness, colour);
        else c.line(r.x(t), r.y0, r.x(t), r.y1, thickness, colour);
    }
}

// Gives the first piece with the role, or null when the outline has none. The pointer goes into
// o.pieces, so it holds only while that list is unchanged.
const Piece* pieceOf(const Outline& o, PieceRole role) {
    for (const Piece& p : o.pieces)
        if (p.role == role) return &p;
    return nullptr;
}

// Draws over the pieces that paintGun has already painted. It measures the box of the first piece
// of each role and places every mark by fractions of that box or of the picture, so a mark moves
// along when the outline changes. The style then adds or leaves out marks.
void details(Paint& p, const Outline& o, const std::string& style, const Materials& m) {
    Canvas& c = p.canvas;
    const float t = std::max(1.0f, 0.01f * p.H);  // a detail line
    auto rectOf = [&](PieceRole role) {
        const Piece* piece = pieceOf(o, role);
        // A role the outline lacks gives an inside-out box, so each block below must check empty()
        // before it measures anything.
        return piece ? bounds(pieceContour(p, *piece)) : Rect{};
    };
    const Rect body = rectOf(PieceRole::Body), barrel = rectOf(PieceRole::Barrel), grip = rectOf(PieceRole::Grip);
    const Rect sight = rectOf(PieceRole::Sight), mag = rectOf(PieceRole::Magazine), stock = rectOf(PieceRole::Stock);
    const Rect detail = rectOf(PieceRole::Detail), guard = rectOf(PieceRole::Guard);
    const Rgba line = kInk.withAlpha(150);

    // Muzzle ring and the bore.
    if (!barrel.empty()) {
        // The muzzle is at the top, so the ring starts at the smallest y. The light line below
        // starts at 0.03 of the height, just clear of the ring's 0.025.
        c.rect(barrel.x0, barrel.y0, barrel.x1, barrel.y0 + 0.025f * p.H, m.steel.scaled(0.55f));
        c.line(barrel.x(0.2f), barrel.y0 + 0.03f * p.H, barrel.x(0.2f), barrel.y1, t, kWhite.withAlpha(70));
    }
    if (!grip.empty()) {
        c.setClip(Contour{{grip.x0, grip.y0}, {grip.x1, grip.y0}, {grip.x1, grip.y1}, {grip.x0, grip.y1}});
        grooves(c, {grip.x0 + 0.2f * grip.w(), grip.y0, grip.x1, grip.y1}, 2, t, line, true);
        c.clearClip();
    }
    // The box starts at 30% of the magazine's width, so the three lines fall at 0.475, 0.65 and
    // 0.825 of it.
    if (!mag.empty()) grooves(c, {mag.x(0.3f), mag.y0, mag.x1, mag.y1}, 3, t, line, false);
    if (!stock.empty()) c.rect(stock.x0, stock.y1 - 0.03f * p.H, stock.x1, stock.y1, kInk.withAlpha(200));
    if (!guard.empty()) {
        const int holes = 4;
        for (int i = 0; i < holes; ++i) {
            // The centres lie at 0.15, 0.38, 0.62 and 0.85 of the guard's height. The division by
            // holes - 1 needs at least two holes.
            const float y = guard.y(0.15f + 0.7f * i / (holes - 1));
            c.roundRect(guard.x(0.3f), y - 0.012f * p.H, guard.x(0.7f), y + 0.012f * p.H, 0.01f * p.H, kInk.withAlpha(170));
        }
    }
    // Only a sight longer than 12% of the picture's height gets lenses and rings, so on a picture
    // 200 high it must exceed 24 pixels.
    if (!sight.empty() && sight.h() > 0.12f * p.H) {
        // A scope: lenses at both ends and the rings that hold it.
        c.roundRect(sight.x(0.15f), sight.y0, sight.x(0.85f), sight.y0 + 0.02f * p.H, t, Rgba{120, 220, 255, 255});
        c.rect(sight.x(0.15f), sight.y1 - 0.015f * p.H, sight.x(0.85f), sight.y1, kInk);
        // The rings reach from the scope's middle to its right edge, which is its underside.
        for (float v : {0.3f, 0.7f}) c.rect(sight.x(0.5f), sight.y(v) - t, sight.x1, sight.y(v) + t, kInk.withAlpha(190));
    }
    if (!body.empty() && style != "launcher" && style != "grenade") {
        // Ejection port, and on the handguns the slide's grip serrations.
        const float portY = body.y(style == "pistol" ? 0.3f : 0.25f);
        c.roundRect(body.x(0.18f), portY, body.x(0.42f), portY + 0.06f * body.h(), t, kInk.withAlpha(200));
        if (style == "pistol")
            for (int i = 0; i < 4; ++i) {
                // The four lines lie at 0.72, 0.78, 0.84 and 0.90 of the body's height, near the
                // end away from the muzzle.
                const float y = body.y(0.72f + 0.06f * i);
                c.line(body.x0, y, body.x(0.45f), y, t, line);
            }
    }
    const float glowT = std::max(1.5f, 0.02f * p.H);
    if (style == "revolver" && !detail.empty())
        grooves(c, detail, 2, t, line, false);
    if (style == "shotgun" && !detail.empty()) grooves(c, detail, 4, t, line, true);
    if (style == "space") {
        if (!detail.empty()) c.roundRect(detail.x(0.2f), detail.y(0.35f), detail.x(0.8f), detail.y(0.65f), glowT, m.glow);
        if (!body.empty()) {
            c.line(body.x(0.35f), body.y(0.1f), body.x(0.35f), body.y(0.9f), glowT, m.glow);
            // The halo is centred on the glowing line drawn just before, and its size follows the
            // body's box.
            c.glow(body.x(0.35f), body.y(0.5f), 0.25f * body.w(), 0.45f * body.h(), m.glow.withAlpha(90));
        }
        for (float v : {0.3f, 0.65f})
            if (!barrel.empty()) c.rect(barrel.x0, barrel.y(v), barrel.x1, barrel.y(v) + 0.02f * p.H, m.glow);
    }
    if (style == "launcher" && !barrel.empty()) {
        for (float v : {0.25f, 0.55f}) c.rect(barrel.x0, barrel.y(v), barrel.x1, barrel.y(v) + 0.03f * p.H, kInk.withAlpha(120));
        // The rocket's nose in the tube's mouth, the tube's flared rear.
        const float tip = barrel.y0 + 0.01f * p.H, base = barrel.y0 + 0.14f * p.H;
        // Painted after the muzzle ring, so the nose covers the ring's middle.
        c.fill(Contour{{barrel.x(0.1f), base}, {barrel.x(0.35f), tip}, {barrel.x(0.65f), tip}, {barrel.x(0.9f), base}}, m.detail);
        c.rect(barrel.x0, barrel.y1 - 0.05f * p.H, barrel.x1, barrel.y1, kInk.withAlpha(160));
    }
    if (style == "grenade" && !body.empty()) {
        // Three lines across and two along divide the body's box into four rows of three fields.
        grooves(c, body, 3, 1.5f * t, kInk.withAlpha(120), true);
        grooves(c, body, 2, 1.5f * t, kInk.withAlpha(120), false);
        // The ring hangs at the top of the sight piece, or at the top of the body when there is
        // none.
        c.ring(sight.empty() ? body.x(0.5f) : sight.x(0.5f), sight.empty() ? body.y0 : sight.y0, 0.06f * p.W, 0.035f * p.W,
               Rgba{200, 200, 205, 255});
    }
    // Trigger guard under the body, in front of the grip, where no magazine is.
    if (!grip.empty() && mag.empty() && !body.empty() && style != "grenade" && style != "launcher") {
        // The guard overlaps the body by one line width and reaches 45% of the way to the grip's
        // far edge, but stays a line width inside the picture. With the body ending at 40 and the
        // grip at 80, it reaches 58.
        const float x0 = body.x1 - t, x1 = std::min(p.W - t, body.x1 + 0.45f * (grip.x1 - body.x1));
        const float y0 = grip.y0 - 0.09f * p.H, y1 = grip.y0;
        if (x1 > x0 + 2 * t && y0 > 0) c.polyline({{x0, y0}, {x1, y0 + 0.02f * p.H}, {x1, y1}}, 1.6f * t, m.furniture.scaled(0.8f));
    }
}

// Reads the outline, mixes the materials, paints the pieces from back to front, then the details,
// and inks the edges of the finished picture last.
void paintGun(Paint& p) {
    Outline o;
    // On failure the reason goes into p.error and nothing is painted.
    if (!entryOutline(p.entry, o, p.error)) return;
    const std::string style = p.entry.shape.size() > 1 ? p.entry.shape[1] : "";
    const Rgba steel{58, 62, 70, 255};
    Materials m;
    m.body = p.colour;
    // mix goes from its first colour to its second, so the steel takes a quarter of the gun's
    // colour: a red of 58 with a gun red of 200 gives about 93.
    m.steel = mix(steel, p.colour, 0.25f);
    m.furniture = p.colourParam("trim", mix(p.colour.scaled(0.55f), Rgba{40, 34, 30, 255}, 0.35f));
    m.magazine = mix(steel, p.colour, 0.4f).scaled(0.8f);
    m.optic = Rgba{36, 38, 44, 255};
    m.detail = p.colourParam("detail", p.colour.scaled(0.78f));
    m.glow = p.colourParam("glow", Rgba{120, 232, 255, 255});
    // The list holds pointers into o.pieces, so the outline must stay unchanged until the pieces
    // are painted.
    std::vector<const Piece*> order;
    for (const Piece& piece : o.pieces) order.push_back(&piece);
    std::stable_sort(order.begin(), order.end(), [](const Piece* a, const Piece* b) { return layerOf(a->role) < layerOf(b->role); });
    for (const Piece* piece : order) shadedPiece(p.canvas, pieceContour(p, *piece), materialOf(m, piece->role));
    details(p, o, style, m);
    p.canvas.inkEdges(kInk, std::max(1.0f, 0.016f * p.H));
}

// The four streaks are centred at 0.15, 0.35, 0.55 and 0.75 of the height, each with a half height
// of 0.07, which leaves gaps for the gun below to show.
void paintGunSpin(Paint& p) {
    // The blur of a spinning barrel cluster, laid over the gun picture.
    for (int i = 0; i < 4; ++i) {
        const float y = (0.15f + 0.2f * i) * p.H;
        p.canvas.glow(0.45f * p.W, y, 0.45f * p.W, 0.07f * p.H, p.colour, 0.4f);
    }
}

} // namespace

// Both kinds leave carries at its default, Nothing, as neither painter sets a label box.
void addGunPainters(PainterTable& table) {
    table["gun"] = {paintGun};
    table["gunspin"] = {paintGunSpin};
}

} // namespace velvo_assets
