#pragma once
// A coin a kill throws onto the enemy's flight. It pays one coin when it first
// touches the player (head or body box); a moment after it is thrown it is
// drawn towards the player by the gameplay layer's frame loop, its body then
// following the sprite.
#include "engine/base/Types.h"
#include "gameplay/ThrownObject.h"

class Coin : public ThrownObject {
public:
    // Autoreleased, not yet prepared; `world` not owned, `size` in points.
    static Coin* create(b2World* world, ve::Size size);
    // "coin3.png" scaled to the requested width on a circle of half that
    // width: friction 1.6, restitution 0.4, density 0.1, gravity × 10.5,
    // damping 0.5 both ways, never asleep; category collision::kCoin, mask collision::kCoinMask (the
    // player's boxes).
    void prepare() override;

    // The frame loop pulls it towards the player.
    virtual bool getCan_fly_to_player() const { return Can_fly_to_player; }
    virtual void setCan_fly_to_player(bool value) { Can_fly_to_player = value; }
    // Touching the player pays a coin.
    virtual bool getCan_give_coin() const { return Can_give_coin; }
    virtual void setCan_give_coin(bool value) { Can_give_coin = value; }
    // Speed of the pull towards the player, points per second.
    virtual float getCoin_fly_speed_offset() const { return Coin_fly_speed_offset; }
    virtual void setCoin_fly_speed_offset(float value) { Coin_fly_speed_offset = value; }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    bool init(b2World* world, ve::Size size) { return initWith(world, size); }

    bool Can_fly_to_player = false;
    bool Can_give_coin = false;
    float Coin_fly_speed_offset = 0;
};
