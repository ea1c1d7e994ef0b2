#include "scenes/GameScene.h"

#include "app/SpaceDirector.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "scenes/RunScene.h"

namespace {

constexpr ve::Color3B kBackdrop{40, 40, 48};
constexpr const char* kFont = "fonts/Triomphe-Bold-autoinstr.ttf";
constexpr float kLabelHeight = 0.04f;  // of the layer's height

} // namespace

ve::Scene* GameScene::createScene() {
    ve::Scene* scene = ve::Scene::create();
    GameScene* layer = create();
    if (layer) scene->addChild(layer, 0, kLayerTag);
    return scene;
}

GameScene* GameScene::create() { return ve::createObject<GameScene>(); }

bool GameScene::init() {
    if (!ve::Layer::init()) return false;
    const ve::Size size = getContentSize();
    const ve::Vec2 centre(size.width * 0.5f, size.height * 0.5f);

    ve::Sprite* backdrop = ve::Sprite::create();
    backdrop->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    backdrop->setColor(kBackdrop);
    backdrop->setPosition(centre);
    addChild(backdrop);

    ve::Label* label = ve::Label::createWithTTF("tap to play", kFont, kLabelHeight * size.height);
    label->setPosition(centre);
    addChild(label, 1);

    // Until the menus exist, the tap goes straight into a run.
    auto* listener = ve::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [opened = false](ve::Touch*) mutable {
        if (!opened) ve::Director::getInstance()->replaceScene(RunScene::createScene());
        opened = true;
        return true;
    };
    ve::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
