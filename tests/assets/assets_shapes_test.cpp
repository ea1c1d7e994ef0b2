// The body shape file of the pack: a body for every gun the catalogue names
// and for both armour pieces, in the layout the shape cache reads, each
// polygon one that Box2D takes as it is and that follows its picture.
#include <SDL2/SDL_image.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Value.h"
#include "progression/Shop.h"

namespace {

namespace fs = std::filesystem;
using ve::Value;
using ve::ValueMap;
using ve::ValueVector;

const fs::path kPack = VELVO_DEFAULT_RESOURCES;
// The file counts in pixels of the "HDR" art, twice the pack's own pictures.
constexpr float kUnitsPerPixel = 2;

const ValueMap& shapeFile() {
    static const ValueMap root = ve::readPlistFile((kPack / "physics/guns2.plist").string());
    return root;
}

const ValueMap* bodyNamed(const std::string& name) {
    const auto bodies = shapeFile().find("bodies");
    if (bodies == shapeFile().end()) return nullptr;
    const ValueMap& all = bodies->second.asValueMap();
    const auto body = all.find(name);
    return body == all.end() || body->second.getType() != Value::Type::Map ? nullptr : &body->second.asValueMap();
}

struct Named {
    std::string body;
    std::string picture;
};

// Every body the game asks for, with the picture it is fitted to.
std::vector<Named> bodiesTheGameUses() {
    std::vector<Named> out = {{"armor_head_0", "items/armor_head_0.png"}, {"armor_body_0", "items/armor_body_0.png"}};
    for (SHOP_ITEM gun : Shop::get_guns()) {
        const gun_info info = Shop::get_gun_info(gun);
        out.push_back({info.shape_name, info.image_path});
    }
    return out;
}

bool isType(const ValueMap& m, const char* key, Value::Type type) {
    const auto it = m.find(key);
    return it != m.end() && it->second.getType() == type;
}

// Strictly convex (no straight or reflex corner), either winding.
bool convex(const std::vector<b2Vec2>& p) {
    int sign = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const b2Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (cross == 0) return false;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

// Checks one body against its picture of w × h pixels; "" when it is sound.
std::string checkBody(const ValueMap& body, int w, int h) {
    if (!isType(body, "anchorpoint", Value::Type::String)) return "no anchorpoint";
    if (!isType(body, "fixtures", Value::Type::Vector) || body.at("fixtures").asValueVector().empty()) return "no fixtures";
    const float halfW = w * kUnitsPerPixel / 2, halfH = h * kUnitsPerPixel / 2;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Value& f : body.at("fixtures").asValueVector()) {
        if (f.getType() != Value::Type::Map) return "a fixture is not a dictionary";
        const ValueMap& fixture = f.asValueMap();
        for (const char* key : {"filter_categoryBits", "filter_maskBits", "filter_groupIndex"})
            if (!isType(fixture, key, Value::Type::Integer)) return std::string("fixture without integer ") + key;
        for (const char* key : {"friction", "density", "restitution"})
            if (!isType(fixture, key, Value::Type::Float)) return std::string("fixture without real ") + key;
        if (!isType(fixture, "isSensor", Value::Type::Bool)) return "fixture without isSensor";
        if (fixture.count("fixture_type") == 0 || fixture.at("fixture_type").asString() != "POLYGON")
            return "fixture is not a POLYGON";
        if (!isType(fixture, "polygons", Value::Type::Vector)) return "fixture without polygons";
        for (const Value& poly : fixture.at("polygons").asValueVector()) {
            std::vector<b2Vec2> points;
            for (const Value& p : poly.asValueVector()) {
                const ve::Vec2 v = ve::pointFromString(p.asString());
                points.push_back({v.x, v.y});
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y);
                maxY = std::max(maxY, v.y);
            }
            if (points.size() < 3 || points.size() > 8)
                return "a polygon of " + std::to_string(points.size()) + " corners";
            if (!convex(points)) return "a polygon that is not convex";
            // Box2D at a small size: the larger side of the picture 0.25 m long,
            // smaller than any gun or armour piece the game drops. Set() keeps
            // every corner only when none is welded to another or cut off.
            const float metres = 0.25f / (std::max(w, h) * kUnitsPerPixel);
            std::vector<b2Vec2> scaled;
            for (const b2Vec2& q : points) scaled.push_back({q.x * metres, q.y * metres});
            b2PolygonShape shape;
            shape.Set(scaled.data(), static_cast<int32>(scaled.size()));
            if (shape.m_count != static_cast<int32>(points.size())) return "a polygon Box2D reduces";
        }
    }
    const float slack = 0.01f * std::max(halfW, halfH);
    if (minX < -halfW - slack || maxX > halfW + slack || minY < -halfH - slack || maxY > halfH + slack)
        return "reaches outside its picture";
    // The outline should fill the picture it stands for, not a corner of it.
    if (maxX - minX < 1.8f * halfW || maxY - minY < 1.8f * halfH) return "covers less than 90 % of its picture";
    return "";
}

TEST(ShapeFile, HasMetadataAndBodies) {
    ASSERT_FALSE(shapeFile().empty()) << "physics/guns2.plist is missing or does not parse";
    EXPECT_TRUE(isType(shapeFile(), "metadata", Value::Type::Map));
    EXPECT_TRUE(isType(shapeFile(), "bodies", Value::Type::Map));
}

TEST(ShapeFile, EveryGunAndArmourPieceHasASoundBody) {
    ASSERT_EQ(Shop::get_guns().size(), 72u);
    std::vector<std::string> problems;
    for (const Named& n : bodiesTheGameUses()) {
        const ValueMap* body = bodyNamed(n.body);
        if (!body) {
            problems.push_back(n.body + ": missing");
            continue;
        }
        SDL_Surface* picture = IMG_Load((kPack / n.picture).c_str());
        if (!picture) {
            problems.push_back(n.body + ": its picture " + n.picture + " does not load");
            continue;
        }
        const std::string p = checkBody(*body, picture->w, picture->h);
        SDL_FreeSurface(picture);
        if (!p.empty()) problems.push_back(n.body + ": " + p);
    }
    std::string text;
    for (const std::string& p : problems) text += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << text;
}

// A body the game never asks for would be dead weight, and most likely a
// picture number typed for a gun number.
TEST(ShapeFile, HoldsOnlyBodiesTheGameUses) {
    ASSERT_TRUE(isType(shapeFile(), "bodies", Value::Type::Map));
    std::vector<std::string> used;
    for (const Named& n : bodiesTheGameUses()) used.push_back(n.body);
    for (const auto& [name, body] : shapeFile().at("bodies").asValueMap())
        EXPECT_NE(std::find(used.begin(), used.end(), name), used.end()) << name;
}

} // namespace
