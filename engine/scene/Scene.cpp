/*
 * Creates scenes that copy the director's win size in init, so that size must be set beforehand.
 */
#include "engine/scene/Scene.h"

#include "engine/base/Director.h"

namespace ve {

Scene* Scene::create() { return createObject<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace ve
