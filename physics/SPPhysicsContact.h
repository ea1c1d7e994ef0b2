#pragma once
// One contact as the world reported it during a step, kept until the physics
// layer hands it to its hooks after the step.
#include <box2d/b2_math.h>

class b2Fixture;

struct SPPhysicsContact {
    b2Fixture* fixtureA = nullptr;  // not owned; valid until the layer destroys its body
    b2Fixture* fixtureB = nullptr;
    b2Vec2 point{0.0f, 0.0f};       // first point of the world manifold, metres, layer space
                                    // ((0, 0) when the manifold has no point, e.g. sensors)
};
