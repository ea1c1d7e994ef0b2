/*
 * Turns a named entry of the shape property list into fixtures on a sprite's body. A request
 * checks the sprite and its world, loads the list if none is held, finds the entry, captures the
 * sprite's scale, anchor and flips in a Fitting, and hands each fixture dictionary to a
 * BodyBuilder, which validates it, converts it to metres and creates the fixtures. The helpers
 * report failure through their return values, so malformed data ends in a log line and a skip. The
 * loaded list and the last points-per-metre value stay in the cache between requests.
 */
#include "physics/GB2ShapeCache.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "engine/base/Log.h"
#include "physics/PhysicsUnits.h"
#include "physics/SPPhysicsSprite.h"

namespace {

using ve::Value;
using ve::ValueMap;
using ve::ValueVector;

// The world welds points closer than this (metres) and refuses a polygon whose
// hull then has fewer than 3 points or no area; it aborts the process on such
// input, so outlines are checked here first, with a margin on the area.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;
constexpr float kMinPolygonArea = 1e-5f;  // m²; about 0.16 px² even at 128 px/m

// A missing key and a wrong type give the same null, so callers need one check. The pointer refers
// into the map and lasts only as long as the entry does.
const Value* member(const ValueMap& map, const char* key, Value::Type type) {
    auto it = map.find(key);
    return it != map.end() && it->second.getType() == type ? &it->second : nullptr;
}

// Integers are accepted too, since a whole number such as 1 may be stored without a fraction.
bool readReal(const ValueMap& map, const char* key, float& out) {
    auto it = map.find(key);
    if (it == map.end()) return false;
    const Value::Type type = it->second.getType();
    if (type != Value::Type::Float && type != Value::Type::Integer) return false;
    out = it->second.asFloat();
    return std::isfinite(out);
}

// The value reaches `out` even when it lies outside the range, so use it only after a true result.
bool readInteger(const ValueMap& map, const char* key, int lowest, int highest, int& out) {
    const Value* v = member(map, key, Value::Type::Integer);
    if (!v) return false;
    out = v->asInt();
    return out >= lowest && out <= highest;
}

// "{x, y}" with nothing else around; false on anything else.
bool parsePoint(const Value& value, ve::Vec2& out) {
    if (value.getType() != Value::Type::String) return false;
    const std::string text = value.asString();
    const char* p = text.c_str();
    auto skipSpaces = [&] {
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    };
    auto expect = [&](char c) {
        skipSpaces();
        if (*p != c) return false;
        ++p;
        return true;
    };
    // strtof leaves `end` at `p` when it finds no number. It also accepts "inf" and "nan" and
    // turns overflow into infinity, which the finite test rejects.
    auto number = [&](float& v) {
        skipSpaces();
        char* end = nullptr;
        v = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
        return std::isfinite(v);
    };
    float x = 0, y = 0;
    if (!expect('{') || !number(x) || !expect(',') || !number(y) || !expect('}')) return false;
    skipSpaces();
    if (*p != '\0') return false;
    // Set only once the whole text has matched, so a failed parse leaves the caller's value
    // untouched.
    out = {x, y};
    return true;
}

bool readPoint(const ValueMap& map, const char* key, ve::Vec2& out) {
    auto it = map.find(key);
    return it != map.end() && parsePoint(it->second, out);
}

// Whether the world will accept these points as a polygon: what remains after
// welding near points spans a hull of at least 3 points with a real area.
bool isSolidPolygon(const b2Vec2* points, int count) {
    // Holds b2_maxPolygonVertices points at most, so the caller must check the count first, as
    // addPolygon does.
    b2Vec2 kept[b2_maxPolygonVertices];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
        bool unique = true;
        for (int j = 0; j < n && unique; ++j)
            unique = b2DistanceSquared(points[i], kept[j]) >= kWeldDistance * kWeldDistance;
        if (unique) kept[n++] = points[i];
    }
    if (n < 3) return false;
    // The hull's area is the largest of all triangle fans; twice the area of
    // the hull is at least twice the area of its largest triangle, so a
    // triangle with area is enough, and none means every point is on one line.
    float largest = 0;
    // At most 56 triangles for 8 points. Points (0, 0), (1, 0) and (2, 0) give 0 and are refused.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k)
                largest = std::max(largest, std::fabs(b2Cross(kept[j] - kept[i], kept[k] - kept[i])) * 0.5f);
    return largest > kMinPolygonArea;
}

// How the sprite's outline is placed: scale, anchor shift (metres) and flips.
struct Fitting {
    float ptm = physics_units::kPointsPerMetre;
    float scaleX = 1, scaleY = 1;
    float shiftX = 0, shiftY = 0;
    bool flipX = false, flipY = false;

    // The shift is added before the flip, so a flip mirrors it along with the outline. File x 64
    // at scale 0.5, 32 points per metre and shift 0.25 gives 1 + 0.25 = 1.25 m, or −1.25 m when
    // flipped.
    b2Vec2 vertex(const ve::Vec2& file) const {
        float vx = file.x * scaleX / ptm + shiftX;
        float vy = file.y * scaleY / ptm + shiftY;
        if (flipX) vx = -vx;
        if (flipY) vy = -vy;
        return {vx, vy};
    }
};

Fitting fittingOf(const SPPhysicsSprite& sprite, float ptm) {
    const ve::Rect box = sprite.getBoundingBox();
    const ve::Vec2 anchor = sprite.getAnchorPoint();
    Fitting f;
    f.ptm = ptm;
    f.scaleX = sprite.getScaleX();
    f.scaleY = sprite.getScaleY();
    f.shiftX = (anchor.x - 0.5f) * box.size.width * 0.5f / ptm;
    f.shiftY = (anchor.y - 0.5f) * box.size.height * 0.5f / ptm;
    f.flipX = sprite.isFlippedX();
    f.flipY = sprite.isFlippedY();
    return f;
}

// Material and filter of one fixture dictionary; false when any is missing.
bool readMaterial(const ValueMap& fixture, b2FixtureDef& def) {
    // Read as int and range-checked first, so that the narrowing casts below cannot change a
    // value. After a false result `def` may be partly filled and must be dropped.
    int category = 0, mask = 0, group = 0;
    const Value* sensor = member(fixture, "isSensor", Value::Type::Bool);
    if (!readInteger(fixture, "filter_categoryBits", 0, 0xFFFF, category) ||
        !readInteger(fixture, "filter_maskBits", 0, 0xFFFF, mask) ||
        !readInteger(fixture, "filter_groupIndex", std::numeric_limits<int16_t>::min(),
                     std::numeric_limits<int16_t>::max(), group) ||
        !readReal(fixture, "friction", def.friction) || !readReal(fixture, "density", def.density) ||
        !readReal(fixture, "restitution", def.restitution) || !sensor || def.density < 0)
        return false;
    def.isSensor = sensor->asBool();
    def.filter.categoryBits = static_cast<uint16>(category);
    def.filter.maskBits = static_cast<uint16>(mask);
    def.filter.groupIndex = static_cast<int16>(group);
    return true;
}

// Adds fixtures one dictionary at a time; a bad one is logged and the next still gets its turn.
// The name is held by reference and the body by plain pointer, so both must outlive the builder.
class BodyBuilder {
public:
    BodyBuilder(const std::string& name, b2Body* body, const Fitting& fitting, float scale)
        : name_(name), body_(body), fitting_(fitting), scale_(scale) {}

    void addFixture(const Value& entry, int index) {
        if (entry.getType() != Value::Type::Map) return skip(index, "is not a dictionary");
        const ValueMap& fixture = entry.asValueMap();
        b2FixtureDef def;
        const Value* type = member(fixture, "fixture_type", Value::Type::String);
        if (!type || !readMaterial(fixture, def)) return skip(index, "lacks its type, material or filter");
        const std::string kind = type->asString();
        if (kind == "POLYGON") {
            addPolygons(fixture, def, index);
        } else if (kind == "CIRCLE") {
            addCircle(fixture, def, index);
        } else {
            skip(index, "has an unknown fixture_type");
        }
    }

private:
    // One dictionary can yield several Box2D fixtures, one per polygon, all sharing the material
    // and filter in `def`. `p` counts skipped polygons too, so a logged number is the polygon's
    // place in the file.
    void addPolygons(const ValueMap& fixture, b2FixtureDef& def, int index) {
        const Value* polygons = member(fixture, "polygons", Value::Type::Vector);
        if (!polygons) return skip(index, "has no polygon list");
        int p = 0;
        for (const Value& polygon : polygons->asValueVector()) {
            const char* problem = addPolygon(polygon, def);
            if (problem)
                ve::log("shape body '%s' fixture %d polygon %d %s: skipped", name_.c_str(), index, p, problem);
            ++p;
        }
    }

    // Null when added, else what is wrong with it.
    const char* addPolygon(const Value& polygon, b2FixtureDef& def) {
        if (polygon.getType() != Value::Type::Vector) return "is not a list of points";
        const ValueVector& points = polygon.asValueVector();
        if (points.size() < 3 || points.size() > static_cast<std::size_t>(b2_maxPolygonVertices))
            return "does not have 3 to 8 points";
        b2Vec2 vertices[b2_maxPolygonVertices];
        const int count = static_cast<int>(points.size());
        for (int i = 0; i < count; ++i) {
            ve::Vec2 point;
            if (!parsePoint(points[i], point)) return "has a malformed point";
            vertices[i] = fitting_.vertex(point);
        }
        // Tested after fitting because scale matters: an outline that is solid in the file can
        // shrink under the weld distance on a small sprite.
        if (!isSolidPolygon(vertices, count)) return "has no area";
        b2PolygonShape shape;
        // Set builds the convex hull itself, so the winding that a single flip reverses needs no
        // correction.
        shape.Set(vertices, count);
        def.shape = &shape;
        // CreateFixture clones the shape, so the local one may go out of scope. `def.shape` must
        // then be set again before `def` is reused, as each call does.
        body_->CreateFixture(&def);
        return nullptr;
    }

    void addCircle(const ValueMap& fixture, b2FixtureDef& def, int index) {
        const Value* circle = member(fixture, "circle", Value::Type::Map);
        float radius = 0;
        ve::Vec2 position;
        if (!circle || !readReal(circle->asValueMap(), "radius", radius) ||
            !readPoint(circle->asValueMap(), "position", position))
            return skip(index, "has no circle radius or position");
        b2CircleShape shape;
        // Circles keep their file position: neither anchor nor flips apply.
        shape.m_radius = radius * scale_ / fitting_.ptm;
        // At 32 points per metre, radius 16 with horizontal scale 2 gives 1 m, while position (32,
        // 0) gives (1, 0) at any scale.
        shape.m_p.Set(position.x / fitting_.ptm, position.y / fitting_.ptm);
        // The negated test also catches NaN, and a negative horizontal scale, which turns a
        // positive file radius negative.
        if (!(shape.m_radius > 0)) return skip(index, "has no positive radius");
        def.shape = &shape;
        body_->CreateFixture(&def);
    }

    void skip(int index, const char* problem) {
        ve::log("shape body '%s' fixture %d %s: skipped", name_.c_str(), index, problem);
    }

    const std::string& name_;
    b2Body* body_;
    Fitting fitting_;
    float scale_;
};

} // namespace

GB2ShapeCache* GB2ShapeCache::sharedGB2ShapeCache() {
    static GB2ShapeCache* instance = new GB2ShapeCache();
    return instance;
}

void GB2ShapeCache::preloadPhysicsJson(const std::string& path) {
    // Emptiness doubles as the "not loaded" flag, so a read that yields an empty map is tried
    // again on the next request.
    if (!shape_data.empty()) return;
    shape_data = ve::readPlistFile(path);
}

void GB2ShapeCache::addShapesWitNameAndSprite(const std::string& file, std::string name, SPPhysicsSprite* sprite) {
    if (!sprite || !sprite->body) {
        ve::log("shape body '%s': the sprite has no body", name.c_str());
        return;
    }
    // Box2D does not allow fixtures to be created while the world is stepping, so such a request
    // is dropped, not postponed.
    if (sprite->body->GetWorld()->IsLocked()) {
        ve::log("shape body '%s': requested during a physics step", name.c_str());
        return;
    }
    preloadPhysicsJson(file);
    const Value* metadata = member(shape_data, "metadata", Value::Type::Map);
    const Value* bodies = member(shape_data, "bodies", Value::Type::Map);
    if (!metadata || !bodies) {
        ve::log("shape file '%s' has no metadata or bodies", file.c_str());
        return;
    }
    // Worked out anew for each request, so a changed factor affects later bodies only. Factor 2
    // gives 64 points per metre, which halves the outline in metres.
    ptm_ratio = physics_units::kPointsPerMetre * (ptm_factor ? ptm_factor() : 1.0f);

    const ValueMap& all = bodies->asValueMap();
    auto entry = all.find(name);
    // The one early exit that logs nothing: a name without an entry is not treated as an error.
    if (entry == all.end()) return;
    const Value& body = entry->second;
    const Value* fixtures =
        body.getType() == Value::Type::Map ? member(body.asValueMap(), "fixtures", Value::Type::Vector) : nullptr;
    // Read and checked like every key, though placement does not use it.
    ve::Vec2 anchorPoint;
    if (!fixtures || !readPoint(body.asValueMap(), "anchorpoint", anchorPoint)) {
        ve::log("shape body '%s' lacks its anchor point or fixture list: skipped", name.c_str());
        return;
    }

    BodyBuilder builder(name, sprite->body, fittingOf(*sprite, ptm_ratio), sprite->getScaleX());
    int index = 0;
    // The index advances past skipped entries too, so log lines match the file's order.
    for (const Value& fixture : fixtures->asValueVector()) builder.addFixture(fixture, index++);
}
