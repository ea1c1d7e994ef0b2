#pragma once
// The gun a killed figure lets fall. It lands on its own flight, bounces there
// and stays where it comes to rest; it touches nothing but that flight.
#include "engine/base/Types.h"
#include "gameplay/ThrownObject.h"
#include "progression/Shop.h"

class WeaponDroped : public ThrownObject {
public:
    // Autoreleased, not yet prepared; `world` not owned, `size` in points.
    static WeaponDroped* create(b2World* world, ve::Size size, SHOP_ITEM gun);
    // The gun's picture scaled to the requested height, on the gun's outline
    // from the shape file: friction 1.6, restitution 0.6, density 0.4,
    // gravity × 10.5, no damping; a loose part touching only the stairs. Set position,
    // anchor and rotation first.
    void prepare() override;

    // −1 until set.
    SHOP_ITEM getGun() const { return gun_; }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    bool init(b2World* world, ve::Size size, SHOP_ITEM gun) {
        gun_ = gun;
        return initWith(world, size);
    }

private:
    SHOP_ITEM gun_ = SHOP_ITEM_NONE;
};
