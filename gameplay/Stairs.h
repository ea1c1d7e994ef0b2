#pragma once
// One storey of the tower: a floor block as wide as the play area and, on top
// of it, a short staircase whose top step is the landing the figures stand on.
// Consecutive flights face opposite ways, so the tower zigzags.
//
// Geometry (h = 0.05 × the flight's width): the flight's own content size is
// Wf × (steps × h) and its anchor its centre; the floor block hangs below that
// box. Step i (0 = the landing) is (i + 2 + k) × h wide for landing factor k.
// Unmirrored, the steps are flush with the left edge and descend to the right.
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "physics/SPPhysicsSprite.h"
#include "progression/Shop.h"

class Enemy;
class b2World;

// Kind of decoration, also its node tag.
enum EvinromentElement : int32_t {
    EvinromentElement_bricks = 0,
    EvinromentElement_wall_lamp = 1,
    EvinromentElement_street_lamp = 2,
    EvinromentElement_fence = 3,
    EvinromentElement_car = 4,
    EvinromentElement_table_and_stool = 5,
    EvinromentElement_plant = 6,
};

// One step: its box and its outer top corner in the flight's space (top-right
// unmirrored, top-left mirrored). Climbers jump from corner to corner.
struct StairStruct {
    ve::Sprite* node = nullptr;  // child of the flight
    ve::Vec2 corner;
};

class Stairs : public SPPhysicsSprite {
public:
    // What the gameplay layer's contact filter knows a flight as.
    static constexpr int kContactKind = 1;

    // A flight of content size `size` (Wc × Hc, or Wc × 3 Hc for the first
    // flight of a run): no steps, no body, no enemy, every flag false.
    static Stairs* createWithSize(ve::Size size);

    // Builds the floor block (the size given at creation), `count` steps with
    // landing factor `width`, and the static body (floor box and one polygon
    // per step, category collision::kStairs, mask collision::kStairsMask, fixture user data = this flight),
    // made at the flight's current position and left inactive; then colours
    // everything. `world` not owned. Call once, outside the world's step.
    void prepare(b2World* world, int count, bool mirrored, ve::Color3B color, int width);

    // World point in the middle of the landing's top surface.
    ve::Vec2 get_player_finish_pos() const;
    // World point where a climber starts: at floor level h/2 beyond the outer
    // side of the bottom step.
    ve::Vec2 get_player_start_pos() const;

    // Adds one decoration of `kind` for the selected outfit (z-order 100,
    // tagged with its kind), unless the flight is too small for it (wall lamp:
    // 4 steps or fewer; street lamp: 2 or fewer; fence, car, table: landing
    // factor 1 or less) or its picture is missing.
    void addEnviromentElement(EvinromentElement kind);
    // Colours the floor block, every step and every decoration; `color` stays.
    void change_color(ve::Color3B color);
    // Gives every decoration its kind's picture for `outfit`.
    void refresh_enviroment_by_character(SHOP_ITEM outfit);

    // "enviroment/<folder>/" of an outfit's decorations (the default folder
    // for any outfit without its own).
    static std::string getEviromentTextureFolder(SHOP_ITEM outfit);
    // Folder + file of a decoration kind; "" for a kind outside 0..6.
    static std::string getEviromentTexutre(EvinromentElement kind, SHOP_ITEM outfit);

    virtual bool getMust_be_deleted() const { return Must_be_deleted; }
    virtual void setMust_be_deleted(bool value) { Must_be_deleted = value; }

    // ---- state (read and written by the gameplay layer and hit handling) ----
    std::vector<StairStruct> steps;      // 0 = the landing, last = the bottom step
    bool mirrored = false;               // steps flush right, descending to the left
    bool reached = false;                // a figure has arrived on the landing
    bool enemy_arriving = false;         // an enemy has started moving onto this flight
    float step_height = 0;               // h, points
    float step_unit = 0;                 // h: the width every step has beyond its tread
    int landing_width = 0;               // k
    ve::Vec2 enemy_spawn_pos;            // local: beside the landing, just outside the flight
    ve::Vec2 enemy_finish_pos;           // local: on the landing, where an enemy stops
    Enemy* enemy = nullptr;              // not owned; this flight's enemy or null
    b2World* world = nullptr;            // not owned
    ve::Sprite* floor_block = nullptr;   // child
    ve::Size area_size;                  // Wc × Hc, set by the builder
    ve::Color3B color;                   // base colour (shading and debris start from it)
    std::vector<ve::Sprite*> environment;  // decorations, children of the flight

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    Stairs() { contact_kind_ = kContactKind; }
    ~Stairs() override = default;

    bool Must_be_deleted = false;

private:
    void buildBody();
    // Where a decoration of `kind` stands once scaled, and whether it is drawn
    // mirrored.
    void placeDecoration(ve::Sprite* decoration, EvinromentElement kind);
    // The shade the blocks are shown in now (a new decoration takes it).
    ve::Color3B currentShade() const;
};
