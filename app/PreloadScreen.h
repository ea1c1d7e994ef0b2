#pragma once
// The start-up screen shown while the second launch stage waits: a red
// backdrop with the two title pictures on a full-height 9:16 panel. It takes
// and swallows every touch so nothing below reacts.
#include "engine/base/EventDispatcher.h"
#include "engine/scene/Layer.h"

class PreloadScreen : public ve::Layer {
public:
    static constexpr ve::Color3B kBackdropColour{213, 1, 1};

    // Autoreleased.
    static PreloadScreen* create();
    bool init() override;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    PreloadScreen() = default;
    ~PreloadScreen() override = default;
};
