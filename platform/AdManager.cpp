/*
 * Carries a video request to PlatformManager and brings its report back to the delegate.
 * show_VideoAd turns touches off and may pause the sound; a watched, closed or failed report
 * undoes both. The constructor registers the call-back, so reports reach this object only once
 * getInstance has run.
 */
#include "platform/AdManager.h"

#include <array>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "platform/PlatformManager.h"

namespace {

constexpr const char* kAnalyticsCategory = "AD_STATS";
constexpr const char* kWatchedLabel = "Watched";

// Analytics action of a watched video, by WATCH_VIDEO_TYPE (index = type).
constexpr std::array<const char*, 6> kWatchedActions = {
    nullptr,
    "VIDEO_AD_CONTINUE",
    "VIDEO_AD_SHOP",
    "WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN",
    "WATCH_VIDEO_TYPE_GAMEOVER_COINS",
    "VIDEO_AD_OUTFITS",
};

void setTouchEnabled(bool enabled) { ve::Director::getInstance()->getEventDispatcher()->setEnabled(enabled); }

void resumeSound() {
    ve::AudioEngine* audio = ve::AudioEngine::getInstance();
    audio->resumeBackgroundMusic();
    audio->resumeAllEffects();
}

} // namespace

AdManager* AdManager::getInstance() {
    static AdManager* instance = new AdManager();
    return instance;
}

AdManager::AdManager() {
    // The lambda looks the singleton up when a report arrives. Calling getInstance directly in
    // this constructor would re-enter the initialisation of its static.
    PlatformManager::setCallBack(
        [](const std::string& name, int state) { AdManager::getInstance()->callback_ad_video(name, state); });
}

bool AdManager::is_available_VideoAd() const { return PlatformManager::isHeyzapAvailable(); }

void AdManager::fetch_VideoAd(int type) {
    type_ = type;
    if (is_available_VideoAd()) {
        callback_ad_video("", WATCH_VIDEO_STATE_AVAILABLE);
        return;
    }
    PlatformManager::fetchHeyzapVideoAd();
}

void AdManager::show_VideoAd(int type) {
    // Touches go off before the helper is asked, so that the report that turns them on again comes
    // later.
    setTouchEnabled(false);
    type_ = type;
    if (is_available_VideoAd()) {
        ve::AudioEngine* audio = ve::AudioEngine::getInstance();
        audio->pauseBackgroundMusic();
        audio->pauseAllEffects();
    }
    PlatformManager::showHeyzapVideoAdWithCallBack();
}

void AdManager::callback_ad_video(const std::string&, int state) {
    const auto type = static_cast<WATCH_VIDEO_TYPE>(type_);
    switch (state) {
    case WATCH_VIDEO_STATE_WATCHED:
        resumeSound();
        if (delegate_) delegate_->ad_video_didchange_state(type, WATCH_VIDEO_STATE_WATCHED);
        // Index 0 holds a null action, so only types 1 to 5 are logged; type 2, for example, logs
        // VIDEO_AD_SHOP.
        if (type_ > 0 && type_ < static_cast<int>(kWatchedActions.size()) && PlatformManager::isGDPR_Optin())
            PlatformManager::logEvent(kAnalyticsCategory, kWatchedActions[type_], kWatchedLabel, 0);
        setTouchEnabled(true);
        break;
    case WATCH_VIDEO_STATE_CLOSED:
    case WATCH_VIDEO_STATE_FAILED:
        resumeSound();
        if (delegate_) delegate_->ad_video_didchange_state(type, static_cast<WATCH_VIDEO_STATE>(state));
        setTouchEnabled(true);
        break;
    case WATCH_VIDEO_STATE_AVAILABLE:
        // Sound and touches stay as they are, because a fetch changes neither.
        if (delegate_) delegate_->ad_video_didchange_state(type, WATCH_VIDEO_STATE_AVAILABLE);
        break;
    default:
        break;
    }
}
