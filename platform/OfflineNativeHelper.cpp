/*
 * Answers video, share and sign-in requests straight away through PlatformManager's report
 * functions, which queue the answer, so the call-back runs in a later scheduler update and not
 * inside the request.
 */
#include "platform/OfflineNativeHelper.h"

#include "engine/base/Log.h"
#include "platform/AdManagerDelegate.h"
#include "platform/PlatformManager.h"

void OfflineNativeHelper::showHeyzapVideoAdWithCallBack() {
    // FAILED is an ending state, so AdManager turns touches on again.
    PlatformManager::heyzapVideoCompleted("", WATCH_VIDEO_STATE_FAILED);
}

void OfflineNativeHelper::openUrl(const std::string& url) { ve::log("no device services: page not opened: %s", url.c_str()); }

void OfflineNativeHelper::showShareImageWithText(const std::string&, const std::string& imagePath) {
    ve::log("no device services: nothing to share %s with", imagePath.c_str());
    PlatformManager::onShareDidFinish(false);
}

// Not connected: the status that is not kPlayServicesConnected.
void OfflineNativeHelper::signin(bool) { PlatformManager::onConnectionStatusChanged(0); }
