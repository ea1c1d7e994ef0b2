#pragma once
// One of the two armour pieces that fly off the player when armour absorbs a
// hit. It lands on its own flight, bounces there and stays where it comes to
// rest; it touches nothing but that flight.
#include "engine/base/Types.h"
#include "gameplay/ThrownObject.h"

enum ARMOR_TYPE : int32_t {
    ARMOR_TYPE_HEAD = 1,
    ARMOR_TYPE_BODY = 2,
};

class DroppedArmor : public ThrownObject {
public:
    // Autoreleased, not yet prepared; `world` not owned, `size` in points.
    static DroppedArmor* create(b2World* world, ve::Size size, ARMOR_TYPE kind);
    // "items/armor_head_0.png" or "items/armor_body_0.png" scaled to the
    // requested height, on the outline of the same name from the shape file:
    // friction 1.6, restitution 0.6, density 0.4, gravity × 11.5, no damping;
    // a loose part touching only the stairs. Set position and rotation first.
    void prepare() override;

    ARMOR_TYPE getKind() const { return kind_; }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    bool init(b2World* world, ve::Size size, ARMOR_TYPE kind);

private:
    ARMOR_TYPE kind_ = ARMOR_TYPE_HEAD;
};
