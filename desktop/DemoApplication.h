#pragma once
// A stand-in application for the shell until the game's own takes over: a few
// sprites, a label, a touch that moves the ball and the back key that recolours.
#include "engine/base/Director.h"

namespace velvo {

class DemoApplication : public ve::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override { ve::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { ve::Director::getInstance()->startAnimation(); }
};

} // namespace velvo
