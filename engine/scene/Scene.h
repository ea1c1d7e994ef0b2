#pragma once
// The root of what is on screen. One scene runs at a time (Director); its
// content size is the director's win size and its anchor (0, 0).
#include "engine/scene/Node.h"

namespace ve {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    Scene() = default;
    ~Scene() override = default;
};

} // namespace ve
