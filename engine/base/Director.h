#pragma once
// Owns the frame: drain the autorelease pool, run the scheduler (actions first,
// then updates), draw the running scene, commit the settings store's changes
// to its writer thread.
// Headless runs and tests call step(1/60) themselves; nothing here reads the
// wall clock.
#include <functional>
#include <memory>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace ve {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    static Director* getInstance();

    // ---- scenes ----
    // First scene: retained and entered at once (the same as replaceScene
    // when a scene already runs or is queued).
    void runWithScene(Scene* scene);
    // The old scene exits and is released at the start of the next step; when
    // nothing else holds it, it is freed.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const;
    // Releases the running scene and everything queued for it: actions,
    // schedules, event listeners, the autorelease pool and the texture cache;
    // switches event dispatch back on; flushes the settings store (tests,
    // quit). Reports from other threads already queued for the game thread
    // stay and run at the next update. The director stays usable afterwards.
    void end();
    // The game asks the application to close; the shell ends its loop after
    // the frame (the store is flushed as on any quit).
    void requestQuit() { quitRequested_ = true; }
    bool isQuitRequested() const { return quitRequested_; }
    void clearQuitRequest() { quitRequested_ = false; }

    // ---- the frame ----
    // One frame of dt seconds: pool, pending scene switch, actions (dt times
    // the scheduler's time scale), scheduler, draw (with a renderer), store
    // commit (no disk access).
    void step(float dt);
    void setAnimationInterval(float seconds) { animationInterval_ = seconds; }
    float getAnimationInterval() const { return animationInterval_; }
    // The shell stops stepping while stopped (background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    unsigned getTotalFrames() const { return frames_; }

    // ---- sizes ----
    // Frame size: the window's size in pixels. Design size = frame size /
    // content scale factor; visible size = design size (no letterboxing).
    void setFrameSize(const Size& pixels);
    Size getFrameSize() const { return frameSize_; }
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const { return contentScale_; }
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {}; }

    // ---- services ----
    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    // Not owned; null draws nothing (pure simulation).
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    void setClearColor(Color4B c) { clearColor_ = c; }

    // Draws the running scene into the renderer now (screenshots call it).
    void drawScene();

private:
    Director();
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Renderer* renderer_ = nullptr;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    float animationInterval_ = 1.0f / 60.0f;
    bool animating_ = true;
    bool quitRequested_ = false;
    unsigned frames_ = 0;
    Size frameSize_{450, 800};
    float contentScale_ = 1.0f;
    Color4B clearColor_{0, 0, 0, 255};
};

// The application hooks the shell calls (launch, background, foreground).
class Application {
public:
    virtual ~Application();
    // The one constructed (null before and after it lives).
    static Application* getInstance();
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

protected:
    Application();
};

} // namespace ve
