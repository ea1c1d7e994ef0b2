#include "assets/Outline.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace velvo_assets {

namespace {

Piece box(PieceRole role, float u0, float v0, float u1, float v1) {
    u0 = std::clamp(u0, 0.0f, 1.0f);
    u1 = std::clamp(u1, 0.0f, 1.0f);
    v0 = std::clamp(v0, 0.0f, 1.0f);
    v1 = std::clamp(v1, 0.0f, 1.0f);
    return {role, {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}};
}

Piece octagon(PieceRole role, float cu, float cv, float ru, float rv) {
    Piece p{role, {}};
    for (int i = 0; i < 8; ++i) {
        const float t = (22.5f + 45.0f * i) * 3.14159265f / 180.0f;
        p.points.push_back({std::clamp(cu + ru * std::cos(t), 0.0f, 1.0f), std::clamp(cv + rv * std::sin(t), 0.0f, 1.0f)});
    }
    return p;
}

// A box with its corners cut by `c` (fractions of the picture).
Piece chamfered(PieceRole role, float u0, float v0, float u1, float v1, float c) {
    return {role, {{u0 + c, v0}, {u1 - c, v0}, {u1, v0 + c}, {u1, v1 - c}, {u1 - c, v1}, {u0 + c, v1}, {u0, v1 - c}, {u0, v0 + c}}};
}

// The grip: from the body's underside (u = from) to the picture's right edge,
// centred on the hand at v = g, leaning back towards the rear at the bottom.
Piece grip(float from, float g, float width) {
    float v0 = std::max(0.0f, g - width / 2);
    const float v1 = std::min(1.0f, v0 + width);
    const float lean = std::min(0.06f, v0);
    return {PieceRole::Grip, {{from, v0}, {1.0f, v0 - lean}, {1.0f, v1 - lean}, {from, v1}}};
}

// How far the parts reach, as shares of the room above (up) and below (down)
// the barrel's axis; v values are along the gun from the rear.
struct GunStyle {
    float barrelHalf;        // × min(up, down)
    float barrelFrom;        // v where the barrel leaves the body
    float bodyV0, bodyV1;    // the receiver
    float bodyUp;            // × up; 1 reaches the gun's top edge
    float bodyDown;          // × down
    float gripWidth;         // along v
    float magazine;          // length along v, 0 for none
    float stockV1;           // 0 for no stock
    float sightV0, sightV1;  // a sight or scope on top when the body does not reach it
    bool chamfer;
    float guardTo, guardHalf;  // a hand guard or shroud round the barrel up to v, × the barrel's half width
    float brake;               // a muzzle brake × the barrel's half width, 0 for none
};

const std::map<std::string, GunStyle>& styles() {
    static const std::map<std::string, GunStyle> table = {
        //             barrel        body           up    down  grip   mag    stock  sight        chamfer guard       brake
        {"pistol",   {0.50f, 0.50f, 0.00f, 0.86f, 1.00f, 0.30f, 0.22f, 0.00f, 0.00f, 0.0f, 0.0f, false, 0.0f, 0.0f, 0.0f}},
        {"revolver", {0.45f, 0.45f, 0.00f, 0.58f, 1.00f, 0.28f, 0.22f, 0.00f, 0.00f, 0.0f, 0.0f, false, 0.0f, 0.0f, 0.0f}},
        {"smg",      {0.40f, 0.70f, 0.08f, 0.78f, 1.00f, 0.32f, 0.14f, 0.18f, 0.10f, 0.0f, 0.0f, false, 0.0f, 0.0f, 0.0f}},
        {"rifle",    {0.30f, 0.60f, 0.26f, 0.64f, 0.70f, 0.28f, 0.09f, 0.13f, 0.30f, 0.40f, 0.56f, false, 0.84f, 1.8f, 0.0f}},
        {"sniper",   {0.26f, 0.50f, 0.26f, 0.52f, 0.55f, 0.24f, 0.07f, 0.08f, 0.30f, 0.28f, 0.58f, false, 0.0f, 0.0f, 1.7f}},
        {"shotgun",  {0.36f, 0.48f, 0.28f, 0.52f, 1.00f, 0.26f, 0.08f, 0.00f, 0.30f, 0.0f, 0.0f, false, 0.0f, 0.0f, 0.0f}},
        {"heavy",    {0.45f, 0.58f, 0.14f, 0.62f, 1.00f, 0.42f, 0.09f, 0.20f, 0.17f, 0.0f, 0.0f, false, 0.86f, 1.8f, 1.4f}},
        {"space",    {0.32f, 0.86f, 0.00f, 0.74f, 1.00f, 0.40f, 0.12f, 0.00f, 0.00f, 0.0f, 0.0f, true, 0.0f, 0.0f, 0.0f}},
        {"launcher", {0.85f, 0.00f, 0.00f, 0.00f, 0.00f, 0.00f, 0.10f, 0.00f, 0.00f, 0.42f, 0.62f, false, 0.0f, 0.0f, 0.0f}},
    };
    return table;
}

bool grenadeOutline(Outline& out) {
    out.pieces = {
        octagon(PieceRole::Body, 0.5f, 0.42f, 0.5f, 0.42f),
        box(PieceRole::Detail, 0.30f, 0.76f, 0.70f, 0.92f),
        {PieceRole::Grip, {{0.58f, 0.80f}, {1.0f, 0.50f}, {1.0f, 0.64f}, {0.64f, 0.94f}}},
        box(PieceRole::Sight, 0.42f, 0.90f, 0.58f, 1.0f),
    };
    out.anchor = {0.5f, 0.4f};
    return true;
}

} // namespace

bool gunOutline(const std::string& style, float a, float g, Outline& out) {
    out = Outline{};
    if (style == "grenade") return grenadeOutline(out);
    const auto found = styles().find(style);
    if (found == styles().end()) return false;
    const GunStyle& s = found->second;
    a = std::clamp(a, 0.05f, 0.9f);
    g = std::clamp(g, 0.05f, 0.9f);
    out.anchor = {a, g};
    const float up = a, down = 1 - a;
    const float half = std::max(0.05f, s.barrelHalf * std::min(up, down));

    float bodyBottom;
    if (style == "launcher") {
        // One tube the length of the gun; the grip hangs under it.
        out.pieces.push_back(box(PieceRole::Barrel, a - half, 0.0f, a + half, 1.0f));
        bodyBottom = a + half;
        if (a - half > 0.02f) out.pieces.push_back(box(PieceRole::Sight, 0.0f, s.sightV0, a - half + 0.02f, s.sightV1));
    } else {
        const float bodyTop = a - s.bodyUp * up;
        bodyBottom = a + s.bodyDown * down;
        out.pieces.push_back(s.chamfer ? chamfered(PieceRole::Body, bodyTop, s.bodyV0, bodyBottom, s.bodyV1, 0.08f)
                                       : box(PieceRole::Body, bodyTop, s.bodyV0, bodyBottom, s.bodyV1));
        out.pieces.push_back(box(PieceRole::Barrel, a - half, s.barrelFrom, a + half, 1.0f));
        if (bodyTop > 0.01f) {
            // Something must reach the gun's top edge so that the picture is filled.
            const float v0 = s.sightV1 > s.sightV0 ? s.sightV0 : s.bodyV0;
            const float v1 = s.sightV1 > s.sightV0 ? s.sightV1 : std::min(s.bodyV1, s.bodyV0 + 0.25f);
            out.pieces.push_back(box(PieceRole::Sight, 0.0f, v0, bodyTop + 0.02f, v1));
        }
        if (s.stockV1 > 0) {
            const float top = a - 0.7f * up, bottom = bodyBottom;
            out.pieces.push_back({PieceRole::Stock,
                                  {{top, 0.0f}, {std::min(1.0f, bottom + 0.25f * down), 0.0f}, {bottom, s.stockV1}, {top, s.stockV1}}});
        }
        if (style == "revolver") out.pieces.push_back(octagon(PieceRole::Detail, a + 0.04f, 0.46f, std::min(0.3f, up + 0.1f), 0.1f));
        if (style == "shotgun") out.pieces.push_back(box(PieceRole::Detail, a, 0.58f, std::min(0.95f, a + half + 0.35f * down), 0.80f));
        if (style == "space") out.pieces.push_back(chamfered(PieceRole::Detail, std::max(0.0f, a - 0.8f * up), 0.70f, std::min(1.0f, a + 0.3f * down), 0.88f, 0.05f));
        if (s.guardTo > 0)
            out.pieces.push_back(box(PieceRole::Guard, a - s.guardHalf * half, s.barrelFrom - 0.02f, a + s.guardHalf * half, s.guardTo));
        if (s.brake > 0) out.pieces.push_back(box(PieceRole::Brake, a - s.brake * half, 0.93f, a + s.brake * half, 1.0f));
    }
    const float from = bodyBottom - 0.02f;
    out.pieces.push_back(grip(from, g, s.gripWidth));
    if (s.magazine > 0) {
        const float v0 = std::min(0.9f, g + s.gripWidth / 2 + 0.05f);
        const float v1 = std::min(0.97f, v0 + s.magazine);
        const float reach = std::min(0.95f, from + 0.85f * (1 - from));
        out.pieces.push_back({PieceRole::Magazine, {{from, v0}, {reach, v0 + 0.03f}, {reach, v1 + 0.03f}, {from, v1}}});
    }
    return true;
}

bool armourOutline(const std::string& kind, Outline& out) {
    out = Outline{};
    if (kind == "helmet") {
        // A full helmet over the head box (which spans u 0.09 … 0.91 and
        // v 0 … 0.7 of it): a dome and a cheek guard towards the front (the right).
        out.pieces = {
            {PieceRole::Body, {{0.06f, 0.0f}, {0.94f, 0.0f}, {1.0f, 0.45f}, {0.9f, 0.8f}, {0.66f, 0.98f}, {0.34f, 0.98f}, {0.1f, 0.8f}, {0.0f, 0.45f}}},
            {PieceRole::Detail, {{0.6f, 0.0f}, {0.94f, 0.0f}, {0.98f, 0.26f}, {0.62f, 0.3f}}},
        };
        return true;
    }
    if (kind == "vest") {
        // A chest plate with a shoulder plate on either side.
        out.pieces = {
            {PieceRole::Body, {{0.16f, 0.0f}, {0.84f, 0.0f}, {0.9f, 0.7f}, {0.72f, 1.0f}, {0.28f, 1.0f}, {0.1f, 0.7f}}},
            {PieceRole::Detail, {{0.0f, 0.62f}, {0.14f, 0.56f}, {0.3f, 0.96f}, {0.16f, 1.0f}, {0.02f, 0.9f}}},
            {PieceRole::Detail, {{1.0f, 0.62f}, {0.98f, 0.9f}, {0.84f, 1.0f}, {0.7f, 0.96f}, {0.86f, 0.56f}}},
        };
        return true;
    }
    return false;
}

bool isConvexPolygon(const std::vector<UV>& p) {
    const std::size_t n = p.size();
    if (n < 3 || n > 8) return false;
    float area = 0;
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const UV& a = p[i];
        const UV& b = p[(i + 1) % n];
        const UV& c = p[(i + 2) % n];
        area += a.u * b.v - b.u * a.v;
        const float cross = (b.u - a.u) * (c.v - b.v) - (b.v - a.v) * (c.u - b.u);
        if (std::fabs(cross) < 1e-9f) return false;  // a straight corner is no corner
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return std::fabs(area) > 1e-6f;
}

} // namespace velvo_assets
