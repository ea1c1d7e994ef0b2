#pragma once
// The application object the shell drives: launch (first stage at once, the
// second 0.5 s later behind the start-up screen), background and foreground.
#include "engine/base/Director.h"

class AppDelegate : public ve::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    // The shell has opened the window and given the engine its frame size
    // before it calls this. Sets the frame interval, resource folder, content
    // scale and sounds, then runs the start-up screen. Always true.
    bool applicationDidFinishLaunching() override;
    // The second launch stage: skeletons, sounds, pictures, platform services,
    // network time, then the main scene. Runs once per process; later calls do
    // nothing.
    void didFinishLaunchingSplashScreen();
    // Frame loop stopped, sounds paused, then network time told.
    void applicationDidEnterBackground() override;
    // Frame loop restarted, sounds resumed, then network time told.
    void applicationWillEnterForeground() override;

    bool didRunSecondStage() const { return secondStageDone_; }

    // Seconds the start-up screen stays before the second stage.
    static constexpr float kSplashSeconds = 0.5f;

private:
    bool secondStageDone_ = false;
};
