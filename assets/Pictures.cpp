#include "assets/Pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace velvo_assets {

namespace {

constexpr float kPi = 3.14159265358979f;
const Rgba kWhite{255, 255, 255, 255};
const Rgba kInk{30, 30, 34, 255};

// What a painter gets: the canvas, its size, the entry and its colour; it
// leaves the place for the label (in pixels) or none.
struct Paint {
    Paint(Canvas& c, const ManifestEntry& e, Rgba col)
        : canvas(c), entry(e), W(static_cast<float>(c.width())), H(static_cast<float>(c.height())), colour(col) {}
    Canvas& canvas;
    const ManifestEntry& entry;
    float W, H;
    Rgba colour;
    float label[4] = {0, 0, 0, 0};
    bool hasLabelBox = false;
    bool labelAnywhere = false;  // when the box is too small, across the whole picture
    bool rotatedLabel = false;
    std::string error;

    float m() const { return std::min(W, H); }
    Pt at(float x, float y) const { return {x * W, y * H}; }
    void labelIn(float x0, float y0, float x1, float y1) {
        label[0] = x0 * W;
        label[1] = y0 * H;
        label[2] = x1 * W;
        label[3] = y1 * H;
        hasLabelBox = true;
    }
    Contour poly(std::initializer_list<std::pair<float, float>> pts) const {
        Contour c;
        for (const auto& [x, y] : pts) c.push_back(at(x, y));
        return c;
    }
    float num(const char* key, float fallback) const { return static_cast<float>(entry.number(key, fallback)); }
};

using Painter = std::function<void(Paint&)>;

bool toRgba(const std::string& text, Rgba& out) {
    unsigned char c[4];
    if (!parseColour(text, c)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

void labelCentre(Paint& p) { p.labelIn(0.1f, 0.2f, 0.9f, 0.8f); }

void paintRect(Paint& p) {
    p.canvas.rect(0, 0, p.W, p.H, p.colour);
    labelCentre(p);
}

void paintRound(Paint& p) {
    p.canvas.roundRect(0, 0, p.W, p.H, p.num("r", 0.18f) * p.m(), p.colour);
    labelCentre(p);
}

void paintFrame(Paint& p) {
    const float t = std::max(1.0f, p.num("t", 0.08f) * p.m());
    p.canvas.roundFrame(0, 0, p.W, p.H, p.num("r", 0.18f) * p.m(), t, p.colour);
    p.labelIn(0.15f, 0.3f, 0.85f, 0.7f);
}

void paintPanel(Paint& p) {
    const float r = 0.06f * p.m(), edge = std::max(2.0f, 0.025f * p.m());
    p.canvas.roundRect(0, 0, p.W, p.H, r, p.colour.scaled(0.55f));
    p.canvas.roundRect(edge, edge, p.W - edge, p.H - edge, r - edge / 2, p.colour);
    if (p.num("header", 1) > 0) {
        const float band = 0.14f * p.H;
        p.canvas.roundRect(edge, edge, p.W - edge, edge + band, r - edge / 2, p.colour.scaled(1.25f));
        p.labelIn(0.12f, (edge + band * 0.15f) / p.H, 0.88f, (edge + band * 0.85f) / p.H);
    } else {
        p.labelIn(0.15f, 0.04f, 0.85f, 0.16f);
    }
}

void paintButton(Paint& p) {
    const float r = p.num("r", 0.3f) * p.m();
    const float drop = 0.1f * p.H;
    p.canvas.roundRect(0, 0, p.W, p.H, r, p.colour.scaled(0.6f));
    p.canvas.roundRect(0, 0, p.W, p.H - drop, r, p.colour);
    p.canvas.roundRect(0.06f * p.W, 0.08f * p.H, 0.94f * p.W, 0.3f * p.H, r * 0.5f, kWhite.withAlpha(55));
    const float cx = p.num("labelx", 0.5f), w = p.num("labelw", 0.84f);
    p.labelIn(cx - w / 2, 0.14f, cx + w / 2, 0.8f);
}

void paintVideo(Paint& p) {
    paintButton(p);
    const float cx = 0.26f * p.W, cy = 0.45f * p.H, s = 0.22f * p.H;
    p.canvas.roundRect(cx - 1.3f * s, cy - s, cx + 1.3f * s, cy + s, 0.3f * s, kWhite);
    p.canvas.fill(Contour{{cx - 0.4f * s, cy - 0.6f * s}, {cx + 0.6f * s, cy}, {cx - 0.4f * s, cy + 0.6f * s}}, p.colour.scaled(0.7f));
    p.labelIn(0.45f, 0.14f, 0.95f, 0.8f);
}

void paintCircle(Paint& p) {
    p.canvas.ellipse(p.W / 2, p.H / 2, p.W / 2, p.H / 2, p.colour);
    p.labelIn(0.2f, 0.25f, 0.8f, 0.75f);
}

void paintRing(Paint& p) {
    const float r = p.m() / 2;
    p.canvas.ring(p.W / 2, p.H / 2, r, r * (1 - p.num("t", 0.15f)), p.colour);
}

void paintGlow(Paint& p) {
    p.canvas.glow(p.W / 2, p.H / 2, p.W / 2, p.H / 2, p.colour, p.num("hard", 0.0f));
    labelCentre(p);
}

void paintSoftDisc(Paint& p) { p.canvas.glow(p.W / 2, p.H / 2, p.W / 2, p.H / 2, p.colour, 0.65f); }

void paintCoin(Paint& p) {
    const float r = p.m() / 2;
    p.canvas.ellipse(p.W / 2, p.H / 2, r, r, p.colour.scaled(0.72f));
    p.canvas.ellipse(p.W / 2, p.H / 2, r * 0.86f, r * 0.86f, p.colour);
    p.canvas.ring(p.W / 2, p.H / 2, r * 0.72f, r * 0.64f, p.colour.scaled(0.8f));
    p.labelIn(0.3f, 0.28f, 0.7f, 0.72f);
}

void paintBar(Paint& p) {
    p.canvas.roundRect(0, 0, p.W, p.H, p.m() / 2, p.colour);
    p.labelIn(0.08f, 0.1f, 0.92f, 0.9f);
}

Contour heartContour(const Paint& p, bool rightHalfOnly) {
    // The classic heart curve, fitted to the picture (the half picture holds
    // the right half of the same heart, point of the curve on its left edge).
    Contour c;
    const int n = 72;
    const float xMax = 16, yTop = 12.0f, yBottom = -17.0f;
    for (int i = 0; i <= n; ++i) {
        const float t = (rightHalfOnly ? kPi * i / n : 2 * kPi * i / n);
        const float x = 16 * std::pow(std::sin(t), 3.0f);
        const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        const float u = rightHalfOnly ? x / xMax : (x + xMax) / (2 * xMax);
        const float v = (yTop - y) / (yTop - yBottom);
        c.push_back(p.at(std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)));
    }
    return c;
}

void paintHeart(Paint& p) {
    p.canvas.fill(heartContour(p, false), p.colour);
    p.labelIn(0.22f, 0.15f, 0.78f, 0.55f);
}

void paintHalfHeart(Paint& p) { p.canvas.fill(heartContour(p, true), p.colour); }

void paintCross(Paint& p) {
    const float r = p.m() / 2;
    p.canvas.ellipse(p.W / 2, p.H / 2, r, r, p.colour.scaled(0.6f));
    p.canvas.ellipse(p.W / 2, p.H / 2, r * 0.88f, r * 0.88f, p.colour);
    const float k = r * 0.4f, t = r * 0.2f;
    p.canvas.line(p.W / 2 - k, p.H / 2 - k, p.W / 2 + k, p.H / 2 + k, t, kWhite);
    p.canvas.line(p.W / 2 + k, p.H / 2 - k, p.W / 2 - k, p.H / 2 + k, t, kWhite);
}

void paintCheck(Paint& p) {
    Rgba mark = p.colour;
    if (p.num("disc", 0) > 0) {
        p.canvas.ellipse(p.W / 2, p.H / 2, p.m() / 2, p.m() / 2, p.colour);
        mark = kWhite;
    }
    const float t = 0.14f * p.m();
    const Pt a = p.at(0.2f, 0.52f), b = p.at(0.42f, 0.74f), c = p.at(0.82f, 0.28f);
    p.canvas.line(a.x, a.y, b.x, b.y, t, mark);
    p.canvas.line(b.x - t * 0.3f, b.y + t * 0.3f, c.x, c.y, t, mark);
}

void paintArrow(Paint& p) {
    const std::string dir = p.entry.param("dir", "down");
    Contour c;
    if (dir == "up") c = p.poly({{0.5f, 0.05f}, {0.95f, 0.95f}, {0.05f, 0.95f}});
    else if (dir == "left") c = p.poly({{0.05f, 0.5f}, {0.95f, 0.05f}, {0.95f, 0.95f}});
    else if (dir == "right") c = p.poly({{0.95f, 0.5f}, {0.05f, 0.95f}, {0.05f, 0.05f}});
    else c = p.poly({{0.05f, 0.05f}, {0.95f, 0.05f}, {0.5f, 0.95f}});
    p.canvas.fill(c, p.colour);
}

Contour starContour(const Paint& p, float cx, float cy, float r) {
    Contour c;
    for (int i = 0; i < 10; ++i) {
        const float t = -kPi / 2 + kPi * i / 5;
        const float k = (i % 2 == 0) ? r : r * 0.45f;
        c.push_back({cx + k * std::cos(t), cy + k * std::sin(t)});
    }
    return c;
}

void paintStar(Paint& p) {
    if (p.num("disc", 0) > 0) p.canvas.ellipse(p.W / 2, p.H / 2, p.m() / 2, p.m() / 2, p.colour.scaled(0.45f));
    p.canvas.fill(starContour(p, p.W / 2, p.H * 0.53f, p.m() * 0.42f), p.colour);
}

void paintGear(Paint& p) {
    Contour teeth;
    const float cx = p.W / 2, cy = p.H / 2, r = p.m() / 2;
    for (int i = 0; i < 32; ++i) {
        const float t = 2 * kPi * i / 32;
        const float k = (i / 2) % 2 == 0 ? r : r * 0.78f;
        teeth.push_back({cx + k * std::cos(t), cy + k * std::sin(t)});
    }
    p.canvas.fill({teeth, ellipseContour(cx, cy, r * 0.32f, r * 0.32f)}, p.colour);
}

void paintPodium(Paint& p) {
    p.canvas.roundRect(0.05f * p.W, 0.45f * p.H, 0.35f * p.W, 0.95f * p.H, 0.04f * p.m(), p.colour.scaled(0.8f));
    p.canvas.roundRect(0.35f * p.W, 0.2f * p.H, 0.65f * p.W, 0.95f * p.H, 0.04f * p.m(), p.colour);
    p.canvas.roundRect(0.65f * p.W, 0.6f * p.H, 0.95f * p.W, 0.95f * p.H, 0.04f * p.m(), p.colour.scaled(0.65f));
    p.canvas.fill(starContour(p, 0.5f * p.W, 0.1f * p.H, 0.09f * p.m()), p.colour);
}

void paintShare(Paint& p) {
    const Pt a = p.at(0.25f, 0.5f), b = p.at(0.75f, 0.22f), c = p.at(0.75f, 0.78f);
    const float t = 0.08f * p.m(), r = 0.15f * p.m();
    p.canvas.line(a.x, a.y, b.x, b.y, t, p.colour);
    p.canvas.line(a.x, a.y, c.x, c.y, t, p.colour);
    for (const Pt& q : {a, b, c}) p.canvas.ellipse(q.x, q.y, r, r, p.colour);
}

void paintSkull(Paint& p) {
    p.canvas.ellipse(0.5f * p.W, 0.42f * p.H, 0.42f * p.W, 0.38f * p.H, p.colour);
    p.canvas.roundRect(0.28f * p.W, 0.6f * p.H, 0.72f * p.W, 0.92f * p.H, 0.06f * p.m(), p.colour);
    const Rgba hole = kInk;
    p.canvas.ellipse(0.34f * p.W, 0.45f * p.H, 0.11f * p.W, 0.12f * p.H, hole);
    p.canvas.ellipse(0.66f * p.W, 0.45f * p.H, 0.11f * p.W, 0.12f * p.H, hole);
    p.canvas.fill(p.poly({{0.5f, 0.58f}, {0.56f, 0.68f}, {0.44f, 0.68f}}), hole);
    for (int i = 0; i < 3; ++i) p.canvas.rect((0.36f + 0.1f * i) * p.W, 0.8f * p.H, (0.39f + 0.1f * i) * p.W, 0.92f * p.H, hole);
}

void paintLock(Paint& p) {
    const float t = 0.1f * p.W;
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
        const float k0 = r * (i % 3 == 0 ? 0.6f : 0.68f), k1 = r * 0.78f;
        p.canvas.line(p.W / 2 + k0 * std::cos(t), p.H / 2 + k0 * std::sin(t), p.W / 2 + k1 * std::cos(t),
                      p.H / 2 + k1 * std::sin(t), r * 0.07f, p.colour);
    }
}

void paintHand(Paint& p) { p.canvas.roundRect(0, 0, p.W, p.H, p.W / 2, p.colour); }

void paintCat(Paint& p) {
    p.canvas.fill(p.poly({{0.12f, 0.05f}, {0.42f, 0.3f}, {0.14f, 0.45f}}), p.colour);
    p.canvas.fill(p.poly({{0.88f, 0.05f}, {0.58f, 0.3f}, {0.86f, 0.45f}}), p.colour);
    p.canvas.ellipse(0.5f * p.W, 0.58f * p.H, 0.42f * p.W, 0.38f * p.H, p.colour);
    p.canvas.ellipse(0.34f * p.W, 0.52f * p.H, 0.07f * p.W, 0.09f * p.H, kInk);
    p.canvas.ellipse(0.66f * p.W, 0.52f * p.H, 0.07f * p.W, 0.09f * p.H, kInk);
    p.canvas.fill(p.poly({{0.45f, 0.66f}, {0.55f, 0.66f}, {0.5f, 0.72f}}), kInk);
}

void paintFlame(Paint& p) {
    // Base at the bottom (the game anchors the flash near its foot), tip up.
    auto flame = [&](float w, float top) {
        Contour c;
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
    p.canvas.fill(flame(0.22f, 0.3f), kWhite);
}

void paintShell(Paint& p) {
    p.canvas.roundRect(0, 0, p.W, p.H, p.W * 0.35f, p.colour);
    p.canvas.rect(0, 0.82f * p.H, p.W, 0.9f * p.H, p.colour.scaled(0.7f));
}

void paintBullet(Paint& p) {
    p.canvas.ellipse(p.W / 2, 0.32f * p.H, 0.42f * p.W, 0.3f * p.H, p.colour);
    p.canvas.rect(0.08f * p.W, 0.32f * p.H, 0.92f * p.W, 0.98f * p.H, p.colour);
    p.canvas.rect(0.08f * p.W, 0.4f * p.H, 0.92f * p.W, 0.45f * p.H, p.colour.scaled(0.75f));
}

void paintRays(Paint& p) {
    const int n = static_cast<int>(p.num("n", 12));
    const float cx = p.W / 2, cy = p.H / 2, r = p.m() / 2;
    std::vector<Contour> rays;
    for (int i = 0; i < n; ++i) {
        const float t = 2 * kPi * i / n, w = kPi / n * 0.55f;
        rays.push_back({{cx, cy}, {cx + r * std::cos(t - w), cy + r * std::sin(t - w)},
                        {cx + r * std::cos(t + w), cy + r * std::sin(t + w)}});
    }
    for (const Contour& ray : rays)
        p.canvas.fill(std::vector<Contour>{ray}, p.colour, [=](float x, float y) {
            const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
            return std::clamp(1.2f - d, 0.0f, 1.0f);
        });
}

void paintBeam(Paint& p) {
    const float top = p.num("top", 0.25f);
    const Contour c = p.poly({{0.5f - top / 2, 0}, {0.5f + top / 2, 0}, {1, 1}, {0, 1}});
    const float H = p.H;
    p.canvas.fill(std::vector<Contour>{c}, p.colour, [=](float, float y) { return 1.0f - 0.85f * y / H; });
}

void paintBeamH(Paint& p) {
    // Brightest at the right end, where the game anchors it, fading leftwards.
    const Contour c = p.poly({{0, 0}, {1, 0.32f}, {1, 0.68f}, {0, 1}});
    const float W = p.W;
    p.canvas.fill(std::vector<Contour>{c}, p.colour, [=](float x, float) { return 0.1f + 0.9f * x / W; });
    p.canvas.glow(0.9f * p.W, 0.5f * p.H, 0.12f * p.W, 0.3f * p.H, kWhite, 0.3f);
}

void paintLamp(Paint& p) {
    p.canvas.rect(0.46f * p.W, 0, 0.54f * p.W, 0.2f * p.H, p.colour.scaled(0.6f));
    p.canvas.fill(p.poly({{0.34f, 0.18f}, {0.66f, 0.18f}, {0.98f, 0.78f}, {0.02f, 0.78f}}), p.colour);
    p.canvas.ellipse(0.5f * p.W, 0.8f * p.H, 0.18f * p.W, 0.17f * p.H, kWhite.withAlpha(230));
    p.labelIn(0.3f, 0.3f, 0.7f, 0.7f);
}

void paintVignette(Paint& p) {
    // Dark all round, clear in a soft oval just above the bottom edge, where
    // the game puts the figure's feet.
    const float cx = 0.5f * p.W, cy = 0.82f * p.H, rx = 0.36f * p.W, ry = 0.2f * p.H;
    p.canvas.fill(std::vector<Contour>{p.poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}})}, p.colour, [=](float x, float y) {
        const float d = std::sqrt(((x - cx) / rx) * ((x - cx) / rx) + ((y - cy) / ry) * ((y - cy) / ry));
        return std::clamp((d - 0.7f) / 1.3f, 0.0f, 1.0f);
    });
}

void paintSpark(Paint& p) { p.canvas.ellipse(p.W / 2, p.H / 2, p.W / 2, p.H / 2, p.colour); }

void paintBricks(Paint& p) {
    p.canvas.rect(0, 0, p.W, p.H, p.colour.scaled(0.55f));
    const int rows = 4, cols = 4;
    const float bw = p.W / cols, bh = p.H / rows, gap = std::max(1.0f, 0.06f * bh);
    for (int r = 0; r < rows; ++r)
        for (int c = -1; c < cols; ++c) {
            const float x0 = c * bw + (r % 2) * bw / 2 + gap / 2;
            p.canvas.rect(std::max(0.0f, x0), r * bh + gap / 2, std::min(p.W, x0 + bw - gap), (r + 1) * bh - gap / 2, p.colour);
        }
}

void paintWallLamp(Paint& p) {
    p.canvas.rect(0.05f * p.W, 0.15f * p.H, 0.2f * p.W, 0.85f * p.H, p.colour.scaled(0.6f));
    p.canvas.rect(0.15f * p.W, 0.42f * p.H, 0.55f * p.W, 0.52f * p.H, p.colour.scaled(0.6f));
    p.canvas.glow(0.7f * p.W, 0.47f * p.H, 0.3f * p.W, 0.3f * p.H, kWhite, 0.4f);
    p.canvas.ellipse(0.7f * p.W, 0.47f * p.H, 0.18f * p.W, 0.14f * p.H, p.colour);
}

void paintStreetLamp(Paint& p) {
    const Rgba pole = p.colour.scaled(0.6f);
    p.canvas.rect(0.72f * p.W, 0.08f * p.H, 0.8f * p.W, p.H, pole);
    p.canvas.rect(0.2f * p.W, 0.08f * p.H, 0.8f * p.W, 0.13f * p.H, pole);
    p.canvas.rect(0.64f * p.W, 0.94f * p.H, 0.88f * p.W, p.H, pole);
    p.canvas.fill(p.poly({{0.1f, 0.12f}, {0.34f, 0.12f}, {0.4f, 0.2f}, {0.04f, 0.2f}}), p.colour);
    p.canvas.glow(0.22f * p.W, 0.24f * p.H, 0.2f * p.W, 0.06f * p.H, kWhite, 0.3f);
}

void paintFence(Paint& p) {
    const Rgba wood = p.colour;
    for (int i = 0; i < 5; ++i) {
        const float x = (0.02f + 0.24f * i) * p.W;
        p.canvas.fill(Contour{{x, 0.15f * p.H}, {x + 0.06f * p.W, 0.0f}, {x + 0.12f * p.W, 0.15f * p.H},
                              {x + 0.12f * p.W, p.H}, {x, p.H}},
                      wood);
    }
    p.canvas.rect(0, 0.3f * p.H, p.W, 0.42f * p.H, wood.scaled(0.7f));
    p.canvas.rect(0, 0.7f * p.H, p.W, 0.82f * p.H, wood.scaled(0.7f));
}

void paintCar(Paint& p) {
    p.canvas.fill(p.poly({{0.25f, 0.1f}, {0.68f, 0.1f}, {0.82f, 0.42f}, {0.12f, 0.42f}}), p.colour.scaled(0.8f));
    p.canvas.fill(p.poly({{0.3f, 0.16f}, {0.46f, 0.16f}, {0.46f, 0.4f}, {0.2f, 0.4f}}), kWhite.withAlpha(170));
    p.canvas.fill(p.poly({{0.5f, 0.16f}, {0.65f, 0.16f}, {0.74f, 0.4f}, {0.5f, 0.4f}}), kWhite.withAlpha(170));
    p.canvas.roundRect(0.0f, 0.38f * p.H, p.W, 0.8f * p.H, 0.12f * p.H, p.colour);
    for (float x : {0.22f, 0.78f}) {
        p.canvas.ellipse(x * p.W, 0.8f * p.H, 0.1f * p.W, 0.2f * p.H, kInk);
        p.canvas.ellipse(x * p.W, 0.8f * p.H, 0.045f * p.W, 0.09f * p.H, p.colour.scaled(0.7f));
    }
}

void paintTable(Paint& p) {
    const Rgba leg = p.colour.scaled(0.65f);
    p.canvas.rect(0.05f * p.W, 0.3f * p.H, 0.65f * p.W, 0.4f * p.H, p.colour);
    p.canvas.rect(0.1f * p.W, 0.4f * p.H, 0.16f * p.W, p.H, leg);
    p.canvas.rect(0.54f * p.W, 0.4f * p.H, 0.6f * p.W, p.H, leg);
    p.canvas.rect(0.72f * p.W, 0.6f * p.H, 0.98f * p.W, 0.68f * p.H, p.colour);
    p.canvas.rect(0.75f * p.W, 0.68f * p.H, 0.79f * p.W, p.H, leg);
    p.canvas.rect(0.91f * p.W, 0.68f * p.H, 0.95f * p.W, p.H, leg);
}

void paintPlant(Paint& p) {
    p.canvas.fill(p.poly({{0.2f, 0.62f}, {0.8f, 0.62f}, {0.7f, 1.0f}, {0.3f, 1.0f}}), p.colour.scaled(0.6f));
    for (int i = 0; i < 5; ++i) {
        const float t = kPi * (0.15f + 0.175f * i);
        const Pt base = p.at(0.5f, 0.62f);
        const Pt tip{base.x - std::cos(t) * 0.48f * p.W, base.y - std::sin(t) * 0.58f * p.H};
        p.canvas.line(base.x, base.y, tip.x, tip.y, 0.16f * p.W, p.colour);
    }
}

void paintLocker(Paint& p) {
    const float r = 0.05f * p.m();
    p.canvas.roundRect(0, 0, p.W, p.H, r, p.colour.scaled(0.6f));
    p.canvas.roundRect(0.06f * p.W, 0.03f * p.H, 0.94f * p.W, 0.97f * p.H, r, p.colour);
    for (int i = 0; i < 4; ++i) {
        const float y = (0.08f + 0.035f * i) * p.H;
        p.canvas.rect(0.25f * p.W, y, 0.75f * p.W, y + 0.015f * p.H, p.colour.scaled(0.5f));
    }
    p.canvas.roundRect(0.78f * p.W, 0.45f * p.H, 0.86f * p.W, 0.58f * p.H, 0.02f * p.m(), p.colour.scaled(0.45f));
    p.rotatedLabel = true;  // along the tall door
    p.labelIn(0.2f, 0.25f, 0.7f, 0.92f);
}

// Figures: a face for head pictures, shoulders and chest for torso pictures.
void paintHead(Paint& p) {
    Rgba hat = p.colour.scaled(0.55f);
    const std::string hatColour = p.entry.param("hat");
    if (!hatColour.empty() && !toRgba(hatColour, hat)) p.error = "bad hat colour \"" + hatColour + "\"";
    p.canvas.roundRect(0.08f * p.W, 0.12f * p.H, 0.92f * p.W, 0.98f * p.H, 0.2f * p.m(), p.colour);
    p.canvas.roundRect(0.04f * p.W, 0.0f, 0.96f * p.W, 0.34f * p.H, 0.12f * p.m(), hat);
    for (float x : {0.33f, 0.67f}) {
        p.canvas.ellipse(x * p.W, 0.55f * p.H, 0.11f * p.W, 0.1f * p.H, kWhite);
        p.canvas.ellipse((x + 0.02f) * p.W, 0.56f * p.H, 0.05f * p.W, 0.05f * p.H, kInk);
    }
    p.canvas.rect(0.36f * p.W, 0.78f * p.H, 0.64f * p.W, 0.84f * p.H, kInk);
}

void paintTorso(Paint& p) {
    p.canvas.roundRect(0, 0, p.W, p.H, 0.22f * p.m(), p.colour);
    p.canvas.fill(p.poly({{0.38f, 0.0f}, {0.62f, 0.0f}, {0.5f, 0.22f}}), p.colour.scaled(0.55f));
    p.canvas.rect(0, 0.7f * p.H, p.W, 0.8f * p.H, p.colour.scaled(0.6f));
    p.labelIn(0.06f, 0.26f, 0.94f, 0.66f);
}

void paintText(Paint& p) { p.labelIn(0.02f, 0.05f, 0.98f, 0.95f); }

void paintLogo(Paint& p) {
    p.canvas.roundRect(0.02f * p.W, 0.12f * p.H, 0.98f * p.W, 0.88f * p.H, 0.2f * p.H, p.colour.scaled(0.35f).withAlpha(210));
    p.canvas.roundFrame(0.02f * p.W, 0.12f * p.H, 0.98f * p.W, 0.88f * p.H, 0.2f * p.H, 0.04f * p.H, p.colour);
    p.labelIn(0.08f, 0.2f, 0.92f, 0.8f);
}

// Guns and armour paint their outline pieces; the shape file gets the same.
Pt toPixel(const Paint& p, const UV& q) { return {q.u * p.W, (1 - q.v) * p.H}; }

void paintOutline(Paint& p, const Outline& o) {
    const std::map<PieceRole, float> shade = {{PieceRole::Body, 1.0f},    {PieceRole::Barrel, 0.7f},
                                              {PieceRole::Grip, 0.62f},   {PieceRole::Magazine, 0.55f},
                                              {PieceRole::Stock, 0.85f},  {PieceRole::Sight, 0.5f},
                                              {PieceRole::Detail, 0.78f}};
    // Body last among the large parts so that its label stays on top.
    std::vector<const Piece*> order;
    for (const Piece& piece : o.pieces)
        if (piece.role != PieceRole::Body) order.push_back(&piece);
    for (const Piece& piece : o.pieces)
        if (piece.role == PieceRole::Body) order.push_back(&piece);
    for (const Piece* piece : order) {
        Contour c;
        for (const UV& q : piece->points) c.push_back(toPixel(p, q));
        p.canvas.fill(c, p.colour.scaled(shade.at(piece->role)));
    }
    const Pt a = toPixel(p, {o.labelBox[0], o.labelBox[3]}), b = toPixel(p, {o.labelBox[2], o.labelBox[1]});
    p.label[0] = a.x;
    p.label[1] = a.y;
    p.label[2] = b.x;
    p.label[3] = b.y;
    p.hasLabelBox = true;
}

bool entryOutline(const ManifestEntry& e, Outline& out, std::string& error) {
    const std::string& kind = e.shape[0];
    if (kind == "gun") {
        const std::string style = e.shape.size() > 1 ? e.shape[1] : "";
        if (!gunOutline(style, static_cast<float>(e.number("ax", 0.3)), static_cast<float>(e.number("ay", 0.3)), out)) {
            error = "unknown gun style \"" + style + "\"";
            return false;
        }
        return true;
    }
    if (armourOutline(kind, out)) return true;
    error = "shape \"" + kind + "\" has no outline";
    return false;
}

void paintGun(Paint& p) {
    Outline o;
    if (!entryOutline(p.entry, o, p.error)) return;
    paintOutline(p, o);
    p.rotatedLabel = true;  // the game shows guns turned a quarter clockwise
    p.labelAnywhere = true;  // long thin guns have little body to write on
}

void paintGunSpin(Paint& p) {
    // The blur of a spinning barrel cluster, laid over the gun picture.
    for (int i = 0; i < 4; ++i) {
        const float y = (0.15f + 0.2f * i) * p.H;
        p.canvas.glow(0.45f * p.W, y, 0.45f * p.W, 0.07f * p.H, p.colour, 0.4f);
    }
}

void paintArmour(Paint& p) {
    Outline o;
    if (!entryOutline(p.entry, o, p.error)) return;
    paintOutline(p, o);
}

const std::map<std::string, Painter>& painters() {
    static const std::map<std::string, Painter> table = {
        {"rect", paintRect},         {"round", paintRound},         {"frame", paintFrame},
        {"panel", paintPanel},       {"button", paintButton},       {"video", paintVideo},
        {"circle", paintCircle},     {"ring", paintRing},           {"glow", paintGlow},
        {"softdisc", paintSoftDisc}, {"coin", paintCoin},           {"bar", paintBar},
        {"heart", paintHeart},       {"halfheart", paintHalfHeart}, {"cross", paintCross},
        {"check", paintCheck},       {"arrow", paintArrow},         {"star", paintStar},
        {"gear", paintGear},         {"podium", paintPodium},       {"share", paintShare},
        {"skull", paintSkull},       {"lock", paintLock},           {"clock", paintClock},
        {"hand", paintHand},         {"cat", paintCat},             {"flame", paintFlame},
        {"shell", paintShell},       {"bullet", paintBullet},       {"rays", paintRays},
        {"beam", paintBeam},         {"beamh", paintBeamH},         {"lamp", paintLamp},
        {"vignette", paintVignette}, {"spark", paintSpark},         {"bricks", paintBricks},
        {"walllamp", paintWallLamp}, {"streetlamp", paintStreetLamp}, {"fence", paintFence},
        {"car", paintCar},           {"table", paintTable},         {"plant", paintPlant},
        {"locker", paintLocker},     {"head", paintHead},           {"torso", paintTorso},
        {"text", paintText},         {"logo", paintLogo},           {"gun", paintGun},
        {"gunspin", paintGunSpin},   {"helmet", paintArmour},       {"vest", paintArmour},
    };
    return table;
}

} // namespace

std::vector<std::string> knownShapes() {
    std::vector<std::string> names;
    for (const auto& [name, painter] : painters()) names.push_back(name);
    return names;
}

bool pictureOutline(const ManifestEntry& entry, Outline& out, std::string& error) {
    return entryOutline(entry, out, error);
}

bool paintPicture(const ManifestEntry& entry, Canvas& canvas, std::string& error) {
    const auto found = painters().find(entry.shape[0]);
    if (found == painters().end()) {
        error = "unknown shape \"" + entry.shape[0] + "\"";
        return false;
    }
    Rgba colour;
    if (!toRgba(entry.colour, colour)) {
        error = "bad colour \"" + entry.colour + "\" (use #RRGGBB or #RRGGBBAA)";
        return false;
    }
    Paint p(canvas, entry, colour);
    found->second(p);
    if (!p.error.empty()) {
        error = p.error;
        return false;
    }
    // Where content drawn by the game covers the middle, the label can move.
    const std::string place = entry.param("label");
    if (place == "top") p.labelIn(0.08f, 0.03f, 0.92f, 0.2f);
    else if (place == "bottom") p.labelIn(0.08f, 0.8f, 0.92f, 0.97f);
    else if (!place.empty()) {
        error = "label= takes top or bottom, got \"" + place + "\"";
        return false;
    }
    if (!entry.label.empty() && !p.hasLabelBox) {
        error = "shape \"" + entry.shape[0] + "\" has no room for a label";
        return false;
    }
    if (!entry.label.empty()) {
        // Labels are written on the shape: dark on light colours, light on dark.
        const std::string textColour = entry.param("text");
        // Titles are written in the colour itself (the logo on its dark band).
        const bool title = entry.shape[0] == "text" || entry.shape[0] == "logo";
        Rgba ink = title ? colour : colour.luminance() > 0.6f ? kInk : kWhite;
        if (!textColour.empty() && !toRgba(textColour, ink)) {
            error = "bad text colour \"" + textColour + "\"";
            return false;
        }
        // A written "\n" in the manifest breaks the line.
        std::string text;
        for (std::size_t i = 0; i < entry.label.size(); ++i) {
            if (entry.label[i] == '\\' && i + 1 < entry.label.size() && entry.label[i + 1] == 'n') {
                text += '\n';
                ++i;
            } else {
                text += entry.label[i];
            }
        }
        if (!canvas.text(text, p.label[0], p.label[1], p.label[2], p.label[3], ink, p.rotatedLabel) && p.labelAnywhere)
            canvas.text(text, 0, 0, p.W, p.H, kWhite, p.rotatedLabel);
    }
    return true;
}

} // namespace velvo_assets
