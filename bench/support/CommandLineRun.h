#pragma once
// The run `velvo --headless --autoplay --seed S --size WxH` plays, played in
// this process: a fresh writable folder, the generated pack, silent audio, the
// bot attached before the launch. Frames are stepped by the caller with the
// director's renderer it chooses (none: not drawn). Include in one source
// file of a benchmark executable.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "bot/Autoplay.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "gameplay/Gameplayb2d.h"
#include "scenes/GameScene.h"

namespace bench {

class CommandLineRun {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    CommandLineRun(uint64_t seed, ve::Size framePixels) {
        folder_ = (std::filesystem::temp_directory_path() / "velvo-bench-run-XXXXXX").string();
        if (!::mkdtemp(folder_.data())) std::abort();
        ::setenv("VELVO_DATA_DIR", folder_.c_str(), 1);
        ve::FileUtils::getInstance()->setResourceRoots({VELVO_DEFAULT_RESOURCES});
        ve::AudioEngine::setBackend(ve::AudioEngine::Backend::Silent);
        ve::Random::seed(seed);
        ve::Director* director = ve::Director::getInstance();
        director->setRenderer(nullptr);
        director->setFrameSize(framePixels);
        autoplay_.attach();
        app_ = std::make_unique<AppDelegate>();
        app_->applicationDidFinishLaunching();
    }

    ~CommandLineRun() { end(); }

    // Ends the application and clears the engine's caches, as at exit.
    void end() {
        if (!app_) return;
        autoplay_.detach();
        ve::Director::getInstance()->end();
        ve::Director::getInstance()->setRenderer(nullptr);
        app_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    CommandLineRun(const CommandLineRun&) = delete;
    CommandLineRun& operator=(const CommandLineRun&) = delete;

    // One frame, counted from 1 as the shell counts them.
    void step() {
        ve::Director::getInstance()->step(kFrame);
        ++frames_;
    }
    unsigned frames() const { return frames_; }

    // The layer of the run on screen, or null (menu, loading).
    static Gameplayb2d* gameplay() {
        GameScene* run = GameScene::find(ve::Director::getInstance()->getRunningScene());
        return run ? run->gameplay() : nullptr;
    }

    // The line `velvo --autoplay` prints at the end.
    std::string summary() const { return autoplay_.summary(); }

private:
    std::string folder_;
    Autoplay autoplay_;
    std::unique_ptr<AppDelegate> app_;
    unsigned frames_ = 0;
};

} // namespace bench
