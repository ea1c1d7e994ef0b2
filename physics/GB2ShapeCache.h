#pragma once
// Body outlines drawn over the artwork, kept in one shape file (an XML
// property list of named bodies, each a list of convex polygons or circles
// with material and filter data). The cache loads one file and adds a named
// body's fixtures to a physics sprite's body, fitted to the sprite's current
// size, anchor, scale and flips.
//
// The file is trusted but checked: a missing or mistyped key, a polygon with
// fewer than 3 or more than 8 points, or one too thin to have an area skips
// that polygon, circle or fixture with one log line; nothing aborts.
#include <functional>
#include <string>

#include "engine/platform/Value.h"

class SPPhysicsSprite;

class GB2ShapeCache {
public:
    // The process-wide cache, made on first call with nothing loaded; never destroyed.
    static GB2ShapeCache* sharedGB2ShapeCache();
    // A cache of its own (tests); the game uses the shared one.
    GB2ShapeCache() = default;

    // Loads the property list at `path` (through the resource search paths)
    // unless a file is loaded already; afterwards every request uses that one
    // file, whatever file it names.
    void preloadPhysicsJson(const std::string& path);

    // Adds the fixtures of body `name` to `sprite`'s existing body, in file
    // order (loading `file` first if nothing is loaded). The sprite must
    // already have its body, texture, scale, anchor and position. An unknown
    // name adds nothing. Call only outside the world's step.
    void addShapesWitNameAndSprite(const std::string& file, std::string name, SPPhysicsSprite* sprite);

    // Points per metre of the last fitting: 32 × the factor its source gives.
    float getPtmRatio() const { return ptm_ratio; }
    // Where the fitting's points-per-metre factor comes from, asked at each
    // fitting (the screen class's parser factor, installed by the start-up);
    // empty: 1.
    using PtmFactorSource = std::function<float()>;
    void setPtmFactorSource(PtmFactorSource source) { ptm_factor = std::move(source); }
    bool isLoaded() const { return !shape_data.empty(); }

private:
    ve::ValueMap shape_data;
    float ptm_ratio = 32.0f;
    PtmFactorSource ptm_factor;
};
