#pragma once
// A device for tests: answers what the test sets, records every outgoing call
// as one line of text ("showHeyzapVideoAdWithCallBack", "openUrl https://...",
// "logEvent AD_STATS|VIDEO_AD_SHOP|Watched|0") and never reports anything on
// its own. Tests deliver reports through PlatformManager's entry points, from
// any thread, as a real device would.
//
//   auto device = std::make_shared<ScriptedNativeHelper>();
//   PlatformManager::setNativeHelper(device);
//   device->videoAvailable = true;
#include <mutex>
#include <string>
#include <vector>

#include "platform/NativeHelper.h"

class ScriptedNativeHelper : public NativeHelper {
public:
    // Answers.
    bool countryGDRP = false;
    bool seenGdprWindow = true;
    bool optedIn = false;
    bool connected = true;
    bool videoAvailable = false;
    bool haptics = false;

    // The calls so far, oldest first.
    std::vector<std::string> calls() const;
    // How many recorded calls start with `prefix`.
    int count(const std::string& prefix) const;
    void clearCalls();

    bool isCountryGDRP() override { return answer("isCountryGDRP", countryGDRP); }
    bool didSeeGdrpWindowOnce() override { return answer("didSeeGdrpWindowOnce", seenGdprWindow); }
    bool isGDPR_Optin() override { return answer("isGDPR_Optin", optedIn); }
    void setGDPR_Optin(bool value) override;
    void openGDRP_window() override { record("openGDRP_window"); }
    bool checkForInternetConnection() override { return answer("checkForInternetConnection", connected); }
    bool isHeyzapAvailable() override { return answer("isHeyzapAvailable", videoAvailable); }
    void fetchHeyzapVideoAd() override { record("fetchHeyzapVideoAd"); }
    void showHeyzapVideoAdWithCallBack() override { record("showHeyzapVideoAdWithCallBack"); }
    void openUrl(const std::string& url) override { record("openUrl " + url); }
    void showShareImageWithText(const std::string& text, const std::string& imagePath) override;
    bool haptic_available() override { return answer("haptic_available", haptics); }
    // Recorded as "vibrate <strength>".
    void vibrate(int strength) override { record("vibrate " + std::to_string(strength)); }
    void analyticsInit() override { record("analyticsInit"); }
    void analyticsStartSession() override { record("analyticsStartSession"); }
    void logEvent(const std::string& category, const std::string& action, const std::string& label,
                  long value) override;
    void playServicesInit() override { record("playServicesInit"); }
    void signin(bool interactive) override;
    void submitScore(const std::string& board, long score) override;
    void showAllLeaderboards() override { record("showAllLeaderboards"); }

private:
    void record(const std::string& call);
    bool answer(const char* call, bool value) {
        record(call);
        return value;
    }
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};
