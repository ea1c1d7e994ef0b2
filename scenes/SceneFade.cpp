/*
 * Runs a scene change in two halves around one black cover per scene. replaceWith() fades a clear
 * cover to black on the running scene, and only then calls `make`; show() puts an opaque cover on
 * the new scene, starts it clearing and hands the scene to the Director.
 */
#include "scenes/SceneFade.h"

#include <limits>

#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/scene/Scene.h"
#include "scenes/GameLayer.h"

namespace {

constexpr int kCoverZ = std::numeric_limits<int>::max();
// Both covers carry this tag, which is how isFading() finds them.
constexpr int kCoverTag = 0x5CEFADE;

// A black layer over the whole of `scene` that swallows every tap.
ve::Sprite* addCover(ve::Scene* scene, uint8_t opacity) {
    GameLayer* blocker = GameLayer::create();
    if (!blocker) return nullptr;
    scene->addChild(blocker, kCoverZ, kCoverTag);
    ve::Sprite* cover = blocker->getBg();
    cover->setColor(ve::Color3B::black());
    cover->setOpacity(opacity);
    return cover;
}

void show(ve::Scene* next) {
    if (!next) return;
    if (ve::Sprite* cover = addCover(next, 255)) {
        // The layer, not just its black sprite, has to go: it is what swallows taps. It leaves
        // after 0.2 s, as the sprite reaches opacity 0.
        cover->getParent()->runAction(ve::Sequence::create({
            ve::DelayTime::create(SceneFade::kSeconds * 0.5f),
            ve::RemoveSelf::create(),
        }));
        cover->runAction(ve::FadeTo::create(SceneFade::kSeconds * 0.5f, 0));
    }
    ve::Director::getInstance()->replaceScene(next);
}

} // namespace

void SceneFade::replaceWith(std::function<ve::Scene*()> make) {
    ve::Scene* running = ve::Director::getInstance()->getRunningScene();
    ve::Sprite* cover = running ? addCover(running, 0) : nullptr;
    if (!cover) {
        show(make());
        return;
    }
    cover->runAction(ve::Sequence::create({
        ve::FadeTo::create(kSeconds * 0.5f, 255),
        ve::CallFunc::create([make = std::move(make)] { show(make()); }),
    }));
}

bool SceneFade::isFading(const ve::Scene* scene) { return scene && scene->getChildByTag(kCoverTag); }
