#pragma once
// The small round bits that hits throw about: drops of blood and dust
// (`BloodPart`) and debris knocked off a flight (`DropedPart`). Both are white
// circles tinted by whoever throws them; they touch the player's body box and
// their own flight, and the gameplay layer retires them once they have left
// the screen.
#include "engine/base/Types.h"
#include "gameplay/ThrownObject.h"

class BloodPart : public ThrownObject {
public:
    // Autoreleased, not yet prepared; `world` not owned, `size` in points.
    static BloodPart* create(b2World* world, ve::Size size);
    // Heavy and a little springy: friction 1.6, restitution 0.2, density 0.4,
    // gravity × 20.5, damping 0.5 both ways; a loose part striking figures and stairs (collision::kLoosePart).
    void prepare() override;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    bool init(b2World* world, ve::Size size) { return initWith(world, size); }
};

class DropedPart : public ThrownObject {
public:
    // Autoreleased, not yet prepared; `world` not owned, `size` in points.
    static DropedPart* create(b2World* world, ve::Size size);
    // Light and slippery: friction 0.2, restitution 0.2, density 0.2,
    // gravity × 10, no damping; a loose part striking figures and stairs (collision::kLoosePart).
    void prepare() override;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    bool init(b2World* world, ve::Size size) { return initWith(world, size); }
};
