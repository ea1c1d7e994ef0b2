#pragma once
// A layer that owns one Box2D world and steps it once per update, keeps
// physics sprites and bodies in step, hands the contacts of a step to its hooks
// only after the step, and destroys flagged bodies only after that.
//
// Body positions are in this layer's own space (not the container's): sprites
// anywhere below the layer are taken through world space into it.
// The layer is not scheduled by itself; its owner calls update once per frame.
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "physics/SPPhysicsContact.h"
#include "physics/SpContactListener.h"

class b2Body;
class b2World;
class SPPhysicsSprite;

class SPPhysicsLayer : public ve::Layer, public SpContactListener {
public:
    // Null when the engine layer fails to initialise.
    static SPPhysicsLayer* create();
    // Creates the world (gravity (0, −10) m/s²) and installs this layer as its
    // contact listener and contact filter.
    bool init() override;

    // One physics frame of `dt` seconds: the node's own update, one world step
    // (12 velocity, 8 position iterations), the body walk (removals collected,
    // type requests applied, sprite↔body synchronised), the queued contacts
    // handed to the hooks, the flagged bodies destroyed, forces cleared.
    void update(float dt) override;

    // The invisible 9:16 reference node of the gameplay area, made on first
    // call (child of the layer, z-order 1, centred): (W, 1.77 W) of the layer's
    // size W × H, or (0.5625 H, H) when 1.77 W is taller than H.
    ve::Sprite* getContainer();

    // Owned by the layer; create and destroy bodies only outside update().
    b2World* getWorld() const { return world; }

    // Called after the step for each contact that began / ended in it whose two
    // bodies carry sprites and are not being destroyed. `point` in metres,
    // layer space. Hooks may flag removals and change bodies (activity,
    // velocity, type requests) and the scene graph, but never destroy a body.
    virtual void collisionContactDidBegin(SPPhysicsSprite* a, SPPhysicsSprite* b, ve::Vec2 point,
                                          SPPhysicsContact contact) {}
    virtual void collisionContactDidEnd(SPPhysicsSprite* a, SPPhysicsSprite* b, ve::Vec2 point,
                                        SPPhysicsContact contact) {}
    // The world's contact filter (called inside the step): Box2D's standard
    // rule unless a derived layer decides otherwise.
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    SPPhysicsLayer();
    // Deletes the world with every remaining body; sprites still alive keep no
    // link to them.
    ~SPPhysicsLayer() override;

    b2World* world = nullptr;
    ve::Sprite* container = nullptr;  // child of the layer

private:
    void synchroniseBodies();
    void dispatch(std::vector<SPPhysicsContact>& queue, bool began);
    void destroyDoomedBodies();
    bool isDoomed(const b2Body* body) const;

    std::vector<b2Body*> doomed_;  // reused from update to update
};
