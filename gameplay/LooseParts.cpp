/*
 * Builds two kinds of thrown circle from one recipe: picture, collision category and mask are the
 * same, while friction, density, gravity and damping differ; create() leaves prepare() to the
 * caller.
 */
#include "core/WorldIds.h"
#include "gameplay/LooseParts.h"

BloodPart* BloodPart::create(b2World* world, ve::Size size) { return ve::createObject<BloodPart>(world, size); }

void BloodPart::prepare() {
    prepareCircle({"circle_0_small.png", 1.6f, 0.2f, 0.4f, collision::kLoosePart, collision::kLoosePartMask, 20.5f, 0.5f, 0.5f});
    settleWhenResting();
}

DropedPart* DropedPart::create(b2World* world, ve::Size size) { return ve::createObject<DropedPart>(world, size); }

void DropedPart::prepare() {
    prepareCircle({"circle_0_small.png", 0.2f, 0.2f, 0.2f, collision::kLoosePart, collision::kLoosePartMask, 10.0f, 0.0f, 0.0f});
    settleWhenResting();
}
