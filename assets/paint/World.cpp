// What else the world draws: coins, shells, muzzle flashes, glows and beams,
// the decorations of the flights (light grey: the game tints them with the
// flight's colour) and the shop dressing round the player. None carries text.
#include <algorithm>
#include <cmath>

#include "assets/paint/Paint.h"

namespace velvo_assets {

namespace {

// The width follows p.m() but has a floor of 1, so small pictures keep a visible outline: with the
// default share a p.m() of 20 gives 0.7, raised to 1, while 100 gives 3.5.
float outlineOf(const Paint& p, float share = 0.035f) { return std::max(1.0f, share * p.m()); }

// ---- plain forms, shared with the screens ---------------------------------------

void paintRect(Paint& p) {
    p.canvas.rect(0, 0, p.W, p.H, p.colour);
    p.labelIn(0.1f, 0.2f, 0.9f, 0.8f);
}

void paintRound(Paint& p) {
    // The corner radius is a share of p.m(), so corners keep their proportion when the picture is
    // drawn at another size; without an "r" parameter the share is 0.18.
    p.canvas.roundRect(0, 0, p.W, p.H, p.num("r", 0.18f) * p.m(), p.colour);
    p.labelIn(0.1f, 0.2f, 0.9f, 0.8f);
}

void paintCircle(Paint& p) {
    p.canvas.ellipse(p.W / 2, p.H / 2, p.W / 2, p.H / 2, p.colour);
    // The label box is tighter than the one for rectangles because its corners must stay inside
    // the ellipse. A corner at 0.2, 0.25 lies 0.6 and 0.5 of the half axes from the centre, and
    // 0.36 + 0.25 = 0.61 is below 1. The box of paintRect would put its corners right on the edge,
    // at 0.64 + 0.36 = 1.
    p.labelIn(0.2f, 0.25f, 0.8f, 0.75f);
}

void paintRing(Paint& p) {
    const float r = p.m() / 2;
    // "t" is the thickness of the band as a share of the outer radius: the default 0.15 puts the
    // inner edge at 0.85 r, and 1 closes the hole.
    p.canvas.ring(p.W / 2, p.H / 2, r, r * (1 - p.num("t", 0.15f)), p.colour);
}

void paintGlow(Paint& p) {
    p.canvas.glow(p.W / 2, p.H / 2, p.W / 2, p.H / 2, p.colour, p.num("hard", 0.0f));
    p.labelIn(0.1f, 0.2f, 0.9f, 0.8f);
}

void paintSoftDisc(Paint& p) { p.canvas.glow(p.W / 2, p.H / 2, p.W / 2, p.H / 2, p.colour, 0.65f); }

void paintSpark(Paint& p) { p.canvas.ellipse(p.W / 2, p.H / 2, p.W / 2, p.H / 2, p.colour); }

void paintRays(Paint& p) {
    // A fraction in "n" is cut off. With zero or less the loop below never runs, so nothing is
    // drawn and nothing is divided by n.
    const int n = static_cast<int>(p.num("n", 12));
    const float cx = p.W / 2, cy = p.H / 2, r = p.m() / 2;
    for (int i = 0; i < n; ++i) {
        // w is half the opening angle of a ray. For n = 12 the rays stand 30 degrees apart and w
        // is 8.25 degrees, so each ray covers 16.5 degrees and leaves a gap of 13.5.
        const float t = 2 * kPi * i / n, w = kPi / n * 0.55f;
        const Contour ray{{cx, cy}, {cx + r * std::cos(t - w), cy + r * std::sin(t - w)},
                          {cx + r * std::cos(t + w), cy + r * std::sin(t + w)}};
        p.canvas.fill(std::vector<Contour>{ray}, p.colour, [=](float x, float y) {
            // d is the distance from the centre as a share of r. The strength stays at 1 up to d =
            // 0.2, then drops evenly to 0.2 at the tips, so the rays still show where they end.
            const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
            return std::clamp(1.2f - d, 0.0f, 1.0f);
        });
    }
}

void paintBeam(Paint& p) {
    const float top = p.num("top", 0.25f);
    // A trapezoid centred on the middle: the default "top" of 0.25 gives an upper edge from 0.375
    // to 0.625, while the lower edge spans the full width.
    const Contour c = p.poly({{0.5f - top / 2, 0}, {0.5f + top / 2, 0}, {1, 1}, {0, 1}});
    const float H = p.H;
    // The strength falls evenly from 1 at the top edge to 0.15 at the bottom, so the foot of the
    // beam stays faintly visible.
    p.canvas.fill(std::vector<Contour>{c}, p.colour, [=](float, float y) { return 1.0f - 0.85f * y / H; });
}

void paintBeamH(Paint& p) {
    // Brightest at the right end, where the game anchors it, fading leftwards.
    const Contour c = p.poly({{0, 0}, {1, 0.32f}, {1, 0.68f}, {0, 1}});
    const float W = p.W;
    // The strength rises from 0.1 at the left to 1 at the right, where the shape is also
    // narrowest: 0.36 of the height against the full height on the left.
    p.canvas.fill(std::vector<Contour>{c}, p.colour, [=](float x, float) { return 0.1f + 0.9f * x / W; });
    p.canvas.glow(0.9f * p.W, 0.5f * p.H, 0.12f * p.W, 0.3f * p.H, kWhite, 0.3f);
}

void paintVignette(Paint& p) {
    // Dark all round, clear in a soft oval just above the bottom edge, where
    // the game puts the figure's feet.
    const float cx = 0.5f * p.W, cy = 0.82f * p.H, rx = 0.36f * p.W, ry = 0.2f * p.H;
    p.canvas.fill(std::vector<Contour>{p.poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}})}, p.colour, [=](float x, float y) {
        // d measures the distance in radii of the oval, so d = 1 is its rim whatever the
        // proportions of the picture.
        const float d = std::sqrt(((x - cx) / rx) * ((x - cx) / rx) + ((y - cy) / ry) * ((y - cy) / ry));
        // Nothing is painted up to d = 0.7 and full strength is reached at d = 2, with an even
        // ramp between. On the rim itself the strength is 0.3 / 1.3, about 0.23; at the top middle
        // d is 4.1, so the clamp holds it at 1.
        return std::clamp((d - 0.7f) / 1.3f, 0.0f, 1.0f);
    });
}

// ---- shots and pick-ups ------------------------------------------------------------

void paintCoin(Paint& p) {
    Canvas& c = p.canvas;
    const float r = p.m() / 2, cx = p.W / 2, cy = p.H / 2;
    c.ellipse(cx, cy, r, r, p.colour.scaled(0.7f));           // the milled edge
    // The face sits 0.04 r up and to the left of the edge disc, so the darker edge shows 0.10 r
    // wide on the left and 0.18 r on the right, which gives the coin its thickness. The ring and
    // the star below use the same sideways shift and have to move with it.
    c.ellipse(cx - 0.04f * r, cy - 0.04f * r, 0.86f * r, 0.86f * r, p.colour);
    c.ring(cx - 0.04f * r, cy - 0.04f * r, 0.72f * r, 0.62f * r, p.colour.scaled(0.82f));
    // An embossed star: a shadow below and right, the star, a shine.
    Contour star, shadow;
    // Ten corners 36 degrees apart alternate between 0.5 r and 0.22 r and make five points. The
    // start at minus a quarter turn puts the first point straight up, because y grows downwards.
    for (int i = 0; i < 10; ++i) {
        const float t = -kPi / 2 + kPi * i / 5, k = (i % 2 ? 0.22f : 0.5f) * r;
        star.push_back({cx - 0.04f * r + k * std::cos(t), cy - 0.02f * r + k * std::sin(t)});
        shadow.push_back({star.back().x + 0.05f * r, star.back().y + 0.05f * r});
    }
    // The shadow has to be filled before the star, which then covers all of it but the sliver at
    // the lower right.
    c.fill(shadow, p.colour.scaled(0.62f));
    c.fill(star, mix(p.colour, kWhite, 0.35f));
    c.fill(std::vector<Contour>{ellipseContour(cx - 0.3f * r, cy - 0.35f * r, 0.22f * r, 0.12f * r)}, kWhite.withAlpha(150));
    c.inkEdges(p.colour.scaled(0.4f), outlineOf(p, 0.04f));
}

void paintShell(Paint& p) {
    // An empty case, mouth up: tinted by the game, so drawn in greys.
    Canvas& c = p.canvas;
    const float W = p.W, H = p.H;
    c.roundRect(0.1f * W, 0.06f * H, 0.9f * W, 0.92f * H, 0.2f * W, p.colour);
    // The rim spans the whole width while the body stops at 0.1 and 0.9, so it stands out on both
    // sides. It is drawn after the body and hides its rounded lower end.
    c.rect(0.0f, 0.86f * H, W, H, p.colour.scaled(0.8f));  // the rim
    // The dark strip lies over the top of the body, from its upper edge down to 0.14 H, and reads
    // as the open mouth.
    c.rect(0.1f * W, 0.06f * H, 0.9f * W, 0.14f * H, p.colour.scaled(0.7f));
    c.rect(0.22f * W, 0.18f * H, 0.38f * W, 0.8f * H, kWhite.withAlpha(150));
    c.ellipse(0.5f * W, 0.93f * H, 0.18f * W, 0.04f * H, p.colour.scaled(0.6f));  // the primer
    c.inkEdges(p.colour.scaled(0.45f), outlineOf(p, 0.08f));
}

void paintBullet(Paint& p) {
    Canvas& c = p.canvas;
    // The nose is the upper half of this ellipse. The rectangle below starts at its centre line,
    // 0.32 H, and has the same half width of 0.42 W, so the two join without a step; change these
    // numbers together.
    c.ellipse(p.W / 2, 0.32f * p.H, 0.42f * p.W, 0.3f * p.H, p.colour);
    c.rect(0.08f * p.W, 0.32f * p.H, 0.92f * p.W, 0.98f * p.H, p.colour);
    c.rect(0.08f * p.W, 0.4f * p.H, 0.92f * p.W, 0.45f * p.H, p.colour.scaled(0.75f));
    c.rect(0.2f * p.W, 0.2f * p.H, 0.32f * p.W, 0.9f * p.H, kWhite.withAlpha(120));
}

void paintFlame(Paint& p) {
    // Base at the bottom (the game anchors the flash near its foot), tip up.
    auto flame = [&](float w, float top) {
        Contour c;
        // 25 points trace the half circle of the foot from the right end over the bottom to the
        // left end. The three points added after the loop go up the left shoulder to the tip and
        // down the right shoulder, and the fill closes the shape back to the start.
        for (int i = 0; i <= 24; ++i) {
            const float t = kPi * i / 24;  // 0 … π around the round foot
            c.push_back(p.at(0.5f + w * std::cos(t), 0.78f + 0.2f * std::sin(t)));
        }
        c.push_back(p.at(0.5f - w * 0.6f, 0.45f));
        c.push_back(p.at(0.5f, top));
        c.push_back(p.at(0.5f + w * 0.6f, 0.45f));
        return c;
    };
    p.canvas.glow(p.W / 2, 0.6f * p.H, 0.5f * p.W, 0.4f * p.H, p.colour.withAlpha(150));
    p.canvas.fill(flame(0.42f, 0.02f), p.colour);
    // The white core goes on last, over the coloured flame. Both feet reach down to 0.98 of the
    // height, since only the width and the tip differ, so the core rises from the same base.
    p.canvas.fill(flame(0.22f, 0.3f), kWhite);
}

// ---- decorations of the flights -------------------------------------------------------

void paintBricks(Paint& p) {
    Canvas& c = p.canvas;
    // This darker ground is the mortar: the bricks are drawn smaller than their cells by the gap,
    // which is at least one pixel wide, and the ground shows between them.
    c.rect(0, 0, p.W, p.H, p.colour.scaled(0.55f));
    const int rows = 4, cols = 4;
    const float bw = p.W / cols, bh = p.H / rows, gap = std::max(1.0f, 0.06f * bh);
    for (int r = 0; r < rows; ++r)
        for (int col = -1; col < cols; ++col) {
            // Odd rows are shifted by half a brick, and column -1 fills the half brick this opens
            // at the left edge. With W = 80 and a gap of 1, row 1 and column -1 give x0 = -9.5,
            // which the clamps below turn into a brick from 0 to 9.5.
            const float x0 = col * bw + (r % 2) * bw / 2 + gap / 2;
            const float a = std::max(0.0f, x0), b = std::min(p.W, x0 + bw - gap);
            const float y0 = r * bh + gap / 2, y1 = (r + 1) * bh - gap / 2;
            // Neighbouring bricks step through the shades 0.9, 0.95 and 1.0. The + 4 keeps the
            // left side of % positive, as r + col can be -1.
            c.rect(a, y0, b, y1, p.colour.scaled(0.9f + 0.1f * ((r + col + 4) % 3) / 2));
            c.rect(a, y0, b, y0 + 0.18f * bh, kWhite.withAlpha(60));  // lit top edge of each brick
        }
}

void paintWallLamp(Paint& p) {
    Canvas& c = p.canvas;
    const Rgba metal = p.colour.scaled(0.55f);
    c.roundRect(0.04f * p.W, 0.12f * p.H, 0.2f * p.W, 0.88f * p.H, 0.04f * p.W, metal);  // wall plate
    c.capsule(0.16f * p.W, 0.3f * p.H, 0.5f * p.W, 0.3f * p.H, 0.08f * p.W, metal);      // arm
    // The glow comes before the cap, the glass and the bars so that it shines from behind them.
    // The parts of the lantern are all centred on 0.62 W; moving it means moving each of them.
    c.glow(0.62f * p.W, 0.5f * p.H, 0.36f * p.W, 0.34f * p.H, kWhite, 0.35f);
    c.fill(p.poly({{0.44f, 0.3f}, {0.8f, 0.3f}, {0.86f, 0.4f}, {0.38f, 0.4f}}), metal);  // cap
    c.roundRect(0.44f * p.W, 0.4f * p.H, 0.8f * p.W, 0.66f * p.H, 0.05f * p.W, mix(p.colour, kWhite, 0.7f));
    c.line(0.62f * p.W, 0.4f * p.H, 0.62f * p.W, 0.66f * p.H, 0.03f * p.W, metal);
    c.rect(0.42f * p.W, 0.66f * p.H, 0.82f * p.W, 0.72f * p.H, metal);
    c.inkEdges(p.colour.scaled(0.3f), outlineOf(p, 0.03f));
}

void paintStreetLamp(Paint& p) {
    Canvas& c = p.canvas;
    const Rgba pole = p.colour.scaled(0.55f);
    c.rect(0.73f * p.W, 0.1f * p.H, 0.79f * p.W, 0.95f * p.H, pole);
    c.roundRect(0.66f * p.W, 0.92f * p.H, 0.86f * p.W, p.H, 0.02f * p.W, pole);              // foot
    c.roundRect(0.7f * p.W, 0.6f * p.H, 0.82f * p.W, 0.64f * p.H, 0.01f * p.W, pole);          // collar
    // The arm starts at 0.76 W, the middle of the pole, and ends at 0.24 W above the head, so both
    // joints are covered by overlap.
    c.polyline(p.poly({{0.76f, 0.12f}, {0.7f, 0.07f}, {0.3f, 0.07f}, {0.24f, 0.1f}}), 0.035f * p.W, pole);  // arm
    // Drawn before the head, so the housing stays dark against the light that spreads below it.
    c.glow(0.22f * p.W, 0.2f * p.H, 0.2f * p.W, 0.08f * p.H, kWhite, 0.3f);
    c.fill(p.poly({{0.12f, 0.1f}, {0.34f, 0.1f}, {0.4f, 0.17f}, {0.06f, 0.17f}}), pole);       // head
    c.roundRect(0.1f * p.W, 0.165f * p.H, 0.36f * p.W, 0.185f * p.H, 0.01f * p.W, mix(p.colour, kWhite, 0.8f));
    c.inkEdges(p.colour.scaled(0.3f), outlineOf(p, 0.015f));
}

void paintFence(Paint& p) {
    Canvas& c = p.canvas;
    const Rgba wood = p.colour;
    // The two rails come first and the pickets are drawn over them.
    c.rect(0, 0.3f * p.H, p.W, 0.42f * p.H, wood.scaled(0.7f));
    c.rect(0, 0.7f * p.H, p.W, 0.82f * p.H, wood.scaled(0.7f));
    for (int i = 0; i < 5; ++i) {
        // Pickets are 0.12 W wide and start every 0.24 W, so the gaps are as wide as the pickets.
        const float x = (0.02f + 0.24f * i) * p.W;
        c.fill(Contour{{x, 0.15f * p.H}, {x + 0.06f * p.W, 0.0f}, {x + 0.12f * p.W, 0.15f * p.H}, {x + 0.12f * p.W, p.H}, {x, p.H}},
               wood);
        // The lit strip takes the left quarter of a picket and starts at 0.15 H, below the slanted
        // point, so it doesn't stick out beside the tip.
        c.rect(x, 0.15f * p.H, x + 0.03f * p.W, p.H, kWhite.withAlpha(60));
    }
    c.inkEdges(p.colour.scaled(0.3f), outlineOf(p, 0.045f));
}

void paintCar(Paint& p) {
    Canvas& c = p.canvas;
    const Rgba glass = mix(p.colour, kWhite, 0.6f);
    // The cabin reaches down to 0.42 H and the body drawn later starts at 0.38 H, so the overlap
    // hides the seam. The car faces right, with the head light at that end.
    c.fill(p.poly({{0.24f, 0.08f}, {0.66f, 0.08f}, {0.82f, 0.42f}, {0.12f, 0.42f}}), p.colour.scaled(0.85f));  // cabin
    c.fill(p.poly({{0.29f, 0.15f}, {0.45f, 0.15f}, {0.45f, 0.4f}, {0.19f, 0.4f}}), glass);
    c.fill(p.poly({{0.49f, 0.15f}, {0.63f, 0.15f}, {0.74f, 0.4f}, {0.49f, 0.4f}}), glass);
    c.roundRect(0.0f, 0.38f * p.H, p.W, 0.8f * p.H, 0.14f * p.H, p.colour);  // body
    c.rect(0.02f * p.W, 0.4f * p.H, 0.98f * p.W, 0.46f * p.H, kWhite.withAlpha(70));
    c.line(0.47f * p.W, 0.42f * p.H, 0.47f * p.W, 0.74f * p.H, 0.01f * p.W, p.colour.scaled(0.6f));  // door gap
    c.rect(0.52f * p.W, 0.5f * p.H, 0.58f * p.W, 0.53f * p.H, p.colour.scaled(0.6f));                // handle
    c.roundRect(0.93f * p.W, 0.48f * p.H, p.W, 0.58f * p.H, 0.02f * p.W, kWhite);                    // head light
    c.roundRect(0.0f, 0.48f * p.H, 0.04f * p.W, 0.58f * p.H, 0.02f * p.W, p.colour.scaled(0.45f));   // tail light
    // The wheels are centred on the lower edge of the body and touch the bottom of the picture,
    // 0.8 H + 0.2 H. They are round only when the picture is twice as wide as high, since 0.1 W
    // must equal 0.2 H.
    for (float x : {0.22f, 0.78f}) {
        c.ellipse(x * p.W, 0.8f * p.H, 0.1f * p.W, 0.2f * p.H, Rgba{40, 40, 44, 255});
        c.ellipse(x * p.W, 0.8f * p.H, 0.05f * p.W, 0.1f * p.H, p.colour.scaled(0.8f));
    }
    c.inkEdges(p.colour.scaled(0.3f), outlineOf(p, 0.04f));
}

void paintTable(Paint& p) {
    Canvas& c = p.canvas;
    const Rgba leg = p.colour.scaled(0.62f);
    c.roundRect(0.04f * p.W, 0.3f * p.H, 0.66f * p.W, 0.4f * p.H, 0.02f * p.W, p.colour);  // table top
    c.rect(0.06f * p.W, 0.3f * p.H, 0.64f * p.W, 0.33f * p.H, kWhite.withAlpha(70));
    // The legs of table and stool all run down to p.H, so both stand on the same floor, and each
    // pair starts exactly at the underside of its top.
    c.rect(0.1f * p.W, 0.4f * p.H, 0.16f * p.W, p.H, leg);
    c.rect(0.54f * p.W, 0.4f * p.H, 0.6f * p.W, p.H, leg);
    c.rect(0.1f * p.W, 0.7f * p.H, 0.6f * p.W, 0.74f * p.H, leg);
    c.roundRect(0.72f * p.W, 0.58f * p.H, 0.98f * p.W, 0.68f * p.H, 0.02f * p.W, p.colour);  // stool
    c.rect(0.75f * p.W, 0.68f * p.H, 0.79f * p.W, p.H, leg);
    c.rect(0.91f * p.W, 0.68f * p.H, 0.95f * p.W, p.H, leg);
    c.inkEdges(p.colour.scaled(0.3f), outlineOf(p, 0.035f));
}

void paintPlant(Paint& p) {
    Canvas& c = p.canvas;
    for (int i = 0; i < 5; ++i) {
        // The five leaves fan out from 27 to 153 degrees in steps of 31.5, from left to right; the
        // third, at 90 degrees, points straight up and ends at 0.04 H.
        const float t = kPi * (0.15f + 0.175f * i);
        const Pt base = p.at(0.5f, 0.64f);
        const Pt tip{base.x - std::cos(t) * 0.46f * p.W, base.y - std::sin(t) * 0.6f * p.H};
        // A leaf: pointed at both ends, wide in the middle.
        const Pt mid{(base.x + tip.x) / 2, (base.y + tip.y) / 2};
        // (nx, ny) is the leaf's direction turned by a quarter, still as long as the leaf.
        // Multiplying by k brings it to 0.14 W, half the width of the leaf, and the floor of 1 on
        // len prevents a division by zero.
        const float nx = -(tip.y - base.y), ny = tip.x - base.x, len = std::sqrt(nx * nx + ny * ny);
        const float k = 0.14f * p.W / std::max(1.0f, len);
        c.fill(Contour{base, {mid.x + nx * k, mid.y + ny * k}, tip, {mid.x - nx * k, mid.y - ny * k}}, i % 2 ? p.colour : p.colour.scaled(0.85f));
    }
    // The pot is drawn after the leaves because it covers the point at 0.64 H where they all meet.
    c.fill(p.poly({{0.2f, 0.62f}, {0.8f, 0.62f}, {0.7f, 1.0f}, {0.3f, 1.0f}}), p.colour.scaled(0.6f));  // pot
    c.rect(0.16f * p.W, 0.6f * p.H, 0.84f * p.W, 0.68f * p.H, p.colour.scaled(0.7f));
    c.inkEdges(p.colour.scaled(0.3f), outlineOf(p, 0.06f));
}

// ---- shop dressing ------------------------------------------------------------------

void paintLamp(Paint& p) {
    // A hanging shade, lit from inside; the game hangs it on a cord.
    Canvas& c = p.canvas;
    c.rect(0.46f * p.W, 0, 0.54f * p.W, 0.2f * p.H, p.colour.scaled(0.6f));
    c.fill(p.poly({{0.34f, 0.16f}, {0.66f, 0.16f}, {0.98f, 0.76f}, {0.02f, 0.76f}}), p.colour);
    c.fill(p.poly({{0.36f, 0.2f}, {0.44f, 0.2f}, {0.2f, 0.72f}, {0.1f, 0.72f}}), kWhite.withAlpha(80));
    c.rect(0.02f * p.W, 0.72f * p.H, 0.98f * p.W, 0.78f * p.H, p.colour.scaled(0.7f));
    // The bulb is centred just below the shade's lower edge and drawn after it, so its upper part
    // overlaps the rim of the shade.
    c.ellipse(0.5f * p.W, 0.8f * p.H, 0.18f * p.W, 0.17f * p.H, kWhite.withAlpha(235));
    c.inkEdges(p.colour.scaled(0.35f), outlineOf(p, 0.03f));
}

void paintLocker(Paint& p) {
    Canvas& c = p.canvas;
    const float r = 0.05f * p.m();
    // A look that matches none of the names below adds no decoration and leaves the plain door.
    const std::string look = p.param("look", "plain");
    const Rgba trim = p.colourParam("ac", p.colour.scaled(0.6f));
    c.roundRect(0, 0, p.W, p.H, r, p.colour.scaled(0.6f));
    const Contour door = roundRectContour(0.07f * p.W, 0.03f * p.H, 0.93f * p.W, 0.97f * p.H, r);
    c.fill(door, p.colour);
    // The blotches and the neon strips reach beyond the door, so the decoration is clipped to its
    // outline and the darker frame stays untouched. The clip must be cleared again before the
    // drawing goes on.
    c.setClip(door);
    // Seven blotches step down the door by 0.13 H, from 0.15 to 0.93, while i % 3 moves them
    // through the columns 0.2, 0.5 and 0.8; the two colours alternate.
    if (look == "camo")
        for (int i = 0; i < 7; ++i)
            c.ellipse((0.2f + 0.3f * (i % 3)) * p.W, (0.15f + 0.13f * i) * p.H, 0.22f * p.W, 0.05f * p.H, i % 2 ? trim : p.colour.scaled(0.8f));
    if (look == "scratched")
        for (int i = 0; i < 6; ++i)
            c.line((0.15f + 0.12f * i) * p.W, (0.3f + 0.08f * i) * p.H, (0.3f + 0.1f * i) * p.W, (0.36f + 0.09f * i) * p.H,
                   0.012f * p.W, kWhite.withAlpha(110));
    if (look == "neon")
        for (float x : {0.2f, 0.8f}) c.rect(x * p.W - 0.015f * p.W, 0.0f, x * p.W + 0.015f * p.W, p.H, trim);
    if (look == "golden") c.roundFrame(0.12f * p.W, 0.06f * p.H, 0.88f * p.W, 0.94f * p.H, r, 0.03f * p.W, trim);
    c.rect(0.07f * p.W, 0.03f * p.H, 0.2f * p.W, 0.97f * p.H, kWhite.withAlpha(40));
    c.clearClip();
    for (int i = 0; i < 4; ++i) {  // vents
        // Each vent is 0.016 H high and they follow at 0.035 H, so 0.019 H of door shows between
        // two of them.
        const float y = (0.08f + 0.035f * i) * p.H;
        c.roundRect(0.25f * p.W, y, 0.75f * p.W, y + 0.016f * p.H, 0.008f * p.H, p.colour.scaled(0.45f));
    }
    c.roundRect(0.78f * p.W, 0.45f * p.H, 0.86f * p.W, 0.58f * p.H, 0.02f * p.m(), trim.scaled(0.75f));  // handle
    c.inkEdges(p.colour.scaled(0.3f), outlineOf(p, 0.025f));
}

} // namespace

// Fills the table by name; a painter already stored under one of these names is replaced.
// Carries::Label marks the entries whose painter calls labelIn, so adding or removing that call in
// a painter means changing its entry here too.
void addWorldPainters(PainterTable& table) {
    table["rect"] = {paintRect, Carries::Label};
    table["round"] = {paintRound, Carries::Label};
    table["circle"] = {paintCircle, Carries::Label};
    table["ring"] = {paintRing};
    table["glow"] = {paintGlow, Carries::Label};
    table["softdisc"] = {paintSoftDisc};
    table["spark"] = {paintSpark};
    table["rays"] = {paintRays};
    table["beam"] = {paintBeam};
    table["beamh"] = {paintBeamH};
    table["vignette"] = {paintVignette};
    table["coin"] = {paintCoin};
    table["shell"] = {paintShell};
    table["bullet"] = {paintBullet};
    table["flame"] = {paintFlame};
    table["bricks"] = {paintBricks};
    table["walllamp"] = {paintWallLamp};
    table["streetlamp"] = {paintStreetLamp};
    table["fence"] = {paintFence};
    table["car"] = {paintCar};
    table["table"] = {paintTable};
    table["plant"] = {paintPlant};
    table["lamp"] = {paintLamp};
    table["locker"] = {paintLocker};
}

} // namespace velvo_assets
