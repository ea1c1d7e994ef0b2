#include "engine/base/Director.h"

#include <cassert>

#include "engine/actions/ActionManager.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace ve {

Director* Director::getInstance() {
    // Never destroyed: nodes freed during process exit still reach the
    // scheduler and the dispatcher through it.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {}

void Director::runWithScene(Scene* scene) {
    assert(scene && "runWithScene needs a scene");
    if (runningScene_ || nextScene_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    runningScene_ = scene;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    assert(scene && "replaceScene needs a scene");
    if (!runningScene_ && !nextScene_) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    if (nextScene_) nextScene_->release();
    nextScene_ = scene;
}

Scene* Director::getRunningScene() const { return runningScene_; }

namespace {

// Pixels of pictures no scene shows that stay decoded after a scene change:
// enough for the screens a player goes back and forth between, far less than
// every picture a long session has shown.
constexpr std::size_t kUnshownPictureBudget = 4u << 20;

void retire(Scene* scene) {
    scene->onExit();
    scene->cleanup();
    scene->release();
}

} // namespace

void Director::step(float dt) {
    ++frames_;
    AutoreleasePool::current().drain();

    if (nextScene_) {
        Scene* next = nextScene_;
        nextScene_ = nullptr;
        if (next != runningScene_) {
            if (runningScene_) retire(runningScene_);
            runningScene_ = next;
            runningScene_->onEnter();
            // The scene that went released its pictures; those the new one
            // does not show are now the cache's alone.
            TextureCache::getInstance()->trimUnused(kUnshownPictureBudget);
        } else {
            next->release();
        }
    }

    // Actions follow the scheduler's time scale so that slowing the game
    // slows its tweens alike.
    actionManager_->update(dt * scheduler_->getTimeScale());
    scheduler_->update(dt);

    if (renderer_) drawScene();

    // The frame's changes go to the store's writer thread; the frame never
    // waits on the disk.
    UserDefault::getInstance()->commit();
}

void Director::drawScene() {
    if (!renderer_) return;
    renderer_->beginFrame(clearColor_);
    if (runningScene_) runningScene_->visit(*renderer_, AffineTransform::identity(), false);
    renderer_->endFrame();
}

void Director::end() {
    quitRequested_ = false;
    if (nextScene_) {
        nextScene_->release();
        nextScene_ = nullptr;
    }
    if (runningScene_) {
        Scene* scene = runningScene_;
        runningScene_ = nullptr;
        retire(scene);
    }
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setEnabled(true);
    // Freed objects may autorelease others; drain until nothing is left.
    for (AutoreleasePool& pool = AutoreleasePool::current(); pool.size() > 0;) pool.drain();
    TextureCache::getInstance()->removeAllTextures();
    UserDefault* store = UserDefault::getInstance();
    if (store->isDirty()) store->flush();
}

void Director::setFrameSize(const Size& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return;
    frameSize_ = pixels;
}

void Director::setContentScaleFactor(float scale) {
    if (!(scale > 0)) return;
    contentScale_ = scale;
}

Size Director::getWinSize() const { return {frameSize_.width / contentScale_, frameSize_.height / contentScale_}; }

// ---- Application ----

namespace {
Application* gApplication = nullptr;
}

Application::Application() {
    assert(!gApplication && "only one Application at a time");
    gApplication = this;
}

Application::~Application() {
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::getInstance() { return gApplication; }

} // namespace ve
