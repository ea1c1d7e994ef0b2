#include "core/WorldIds.h"
#include "gameplay/Coin.h"

#include <box2d/b2_body.h>

Coin* Coin::create(b2World* world, ve::Size size) { return ve::createObject<Coin>(world, size); }

void Coin::prepare() {
    prepareCircle({"coin3.png", 1.6f, 0.4f, 0.1f, collision::kCoin, collision::kCoinMask, 10.5f, 0.5f, 0.5f});
    // A coin resting on a landing must still notice the player walking into it.
    if (body) body->SetSleepingAllowed(false);
}
