#pragma once
// How a shooting figure asks the layer it stands on to fire. The gameplay
// layer implements it; every operation does nothing by default.
#include "engine/base/Types.h"
#include "progression/Shop.h"

class MainObject;

class ObjectDelegate {
public:
    virtual ~ObjectDelegate() = default;

    // One ordinary bullet from world point `from` (the gun's grip) in the
    // direction of world point `to` (its muzzle point). `shooter` not owned.
    virtual void shoot(MainObject* shooter, ve::Vec2 from, ve::Vec2 to) {}
    // One special-weapon shot of `gun`, same points as shoot.
    virtual void shootCustom(MainObject* shooter, ve::Vec2 from, ve::Vec2 to, SHOP_ITEM gun) {}
    // The player figure's position in world space; (0, 0) without a player.
    virtual ve::Vec2 getMainPlayerWorldPos() { return {}; }
};
