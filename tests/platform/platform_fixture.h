#pragma once
// Shared by the platform tests: fresh services (support/ServiceReset.h) and a
// delegate that records the video reports with the thread they ran on.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform_testing.h"
#include "platform/AdManager.h"
#include "platform/PlatformManager.h"

namespace platform_test {

struct VideoReport {
    int type, state;
    std::thread::id thread;
};

class RecordingDelegate : public AdManagerDelegate {
public:
    void ad_video_didchange_state(WATCH_VIDEO_TYPE type, WATCH_VIDEO_STATE state) override {
        reports.push_back({type, state, std::this_thread::get_id()});
    }
    std::vector<VideoReport> reports;
};

class PlatformTest : public velvo_test::GameServicesTest {
protected:
    void SetUp() override {
        velvo_test::GameServicesTest::SetUp();
        AdManager::getInstance()->setDelegate(&delegate);
    }

    static ve::Scheduler& scheduler() { return *ve::Director::getInstance()->getScheduler(); }
    static ve::EventDispatcher& touch() { return *ve::Director::getInstance()->getEventDispatcher(); }
    static ve::AudioEngine& audio() { return *ve::AudioEngine::getInstance(); }
    static AdManager& ads() { return *AdManager::getInstance(); }
    // One scheduler pass without game time: delivers what was posted.
    static void deliver() { scheduler().update(0); }
    // Game time passing in steps of 0.1 s.
    static void advance(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) scheduler().update(0.1f);
    }

    RecordingDelegate delegate;
};

} // namespace platform_test
