#pragma once
// The device services of a build that has none: used when no platform
// registered its own helper (a bare library user, a tool, a lower-layer test).
// It answers as a device without a network or an ad network would: no consent
// needed, no videos, no vibration, pages only logged, shares reported closed
// at once so that touch dispatch always comes back, no analytics, play
// services not connected.
#include "platform/NativeHelper.h"

class OfflineNativeHelper : public NativeHelper {
public:
    bool isCountryGDRP() override { return false; }
    bool didSeeGdrpWindowOnce() override { return true; }
    bool isGDPR_Optin() override { return false; }
    void setGDPR_Optin(bool) override {}
    void openGDRP_window() override {}
    bool checkForInternetConnection() override { return false; }

    bool isHeyzapAvailable() override { return false; }
    void fetchHeyzapVideoAd() override {}
    // Never shown (never available), but a caller that asks anyway still gets
    // its report: not watched.
    void showHeyzapVideoAdWithCallBack() override;

    void openUrl(const std::string& url) override;
    void showShareImageWithText(const std::string& text, const std::string& imagePath) override;

    bool haptic_available() override { return false; }
    void vibrate(int) override {}

    void analyticsInit() override {}
    void analyticsStartSession() override {}
    void logEvent(const std::string&, const std::string&, const std::string&, long) override {}

    void playServicesInit() override {}
    void signin(bool interactive) override;
    void submitScore(const std::string&, long) override {}
    void showAllLeaderboards() override {}
};
