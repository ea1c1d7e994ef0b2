#pragma once
// PLACEHOLDER main scene, in use only until the real main scene is built: a
// layer tagged node_tag::kMainLayer (which the mission banner looks
// for) showing a plain backdrop and a centred "tap to play" label. Start-up
// runs it as the main scene; the real GameScene takes over this header.
#include "core/WorldIds.h"
#include "engine/scene/Layer.h"

namespace ve {
class Scene;
}

class GameScene : public ve::Layer {
public:
    static constexpr int kLayerTag = node_tag::kMainLayer;

    // A new scene holding a new GameScene layer tagged kLayerTag. Autoreleased.
    static ve::Scene* createScene();
    static GameScene* create();
    bool init() override;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    GameScene() = default;
    ~GameScene() override = default;
};
