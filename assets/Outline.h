#pragma once
// Silhouettes made of convex pieces, shared by the picture (each piece is
// painted) and by the body shape file (each piece becomes one polygon), so a
// falling gun or armour piece collides along what the player sees.
//
// Piece coordinates are fractions of the picture: u across from the left
// edge, v up from the bottom edge. A gun picture stands upright, muzzle at the
// top: the game turns it a quarter clockwise so that it points forward, which
// makes the picture's left side the gun's top and its right side the gun's
// underside (grip, magazine).
#include <string>
#include <vector>

namespace velvo_assets {

struct UV {
    float u = 0, v = 0;
};

// Guard: a hand guard or barrel shroud; Brake: a muzzle brake.
enum class PieceRole { Body, Barrel, Grip, Magazine, Stock, Sight, Detail, Guard, Brake };

struct Piece {
    PieceRole role = PieceRole::Body;
    std::vector<UV> points;  // convex, counter-clockwise, 3 to 8 points
};

struct Outline {
    std::vector<Piece> pieces;
    UV anchor{0.5f, 0.5f};  // the grip for guns
};

// `style`: pistol, revolver, smg, rifle, sniper, shotgun, heavy, space,
// launcher, grenade. (anchorU, anchorV) is the grip, where the barrel's axis
// runs (u) and the hand holds (v). False for an unknown style.
bool gunOutline(const std::string& style, float anchorU, float anchorV, Outline& out);

// "helmet" or "vest". False for any other kind.
bool armourOutline(const std::string& kind, Outline& out);

// True when the points form a convex polygon of positive area (either winding)
// with 3 to 8 corners — what a physics polygon accepts.
bool isConvexPolygon(const std::vector<UV>& points);

} // namespace velvo_assets
