#pragma once
// The calls the game makes out to the device's own services: consent, the
// connection, rewarded videos, pages in the browser, the share sheet,
// vibration, the analytics log and the play-services leaderboards. PlatformManager forwards
// to one NativeHelper at a time: the one the platform registered at start-up,
// a scripted one in tests, the offline one when neither is there.
//
// Answers come back through PlatformManager's entry points
// (heyzapVideoCompleted, onShareDidFinish, ...), from any thread; PlatformManager
// brings them onto the game thread. The calls themselves are made on the game
// thread.
#include <string>

class NativeHelper {
public:
    virtual ~NativeHelper() = default;

    // ---- consent ----
    virtual bool isCountryGDRP() = 0;
    virtual bool didSeeGdrpWindowOnce() = 0;
    // Whether the player agreed to analytics.
    virtual bool isGDPR_Optin() = 0;
    virtual void setGDPR_Optin(bool optedIn) = 0;
    virtual void openGDRP_window() = 0;

    // ---- connectivity ----
    virtual bool checkForInternetConnection() = 0;

    // ---- rewarded video ----
    virtual bool isHeyzapAvailable() = 0;
    virtual void fetchHeyzapVideoAd() = 0;
    // Every shown video must end in a report through
    // PlatformManager::heyzapVideoCompleted (0 watched, 1/2 no reward).
    virtual void showHeyzapVideoAdWithCallBack() = 0;

    // ---- pages and sharing ----
    // `url` is one of the game's fixed https addresses.
    virtual void openUrl(const std::string& url) = 0;
    // Every share must end in PlatformManager::onShareDidFinish.
    virtual void showShareImageWithText(const std::string& text, const std::string& imagePath) = 0;

    // ---- haptics ----
    // Whether the device can vibrate at all.
    virtual bool haptic_available() = 0;
    // `strength`: larger is stronger, as the game's tables give it. Callers
    // check the player's vibration switch first.
    virtual void vibrate(int strength) = 0;

    // ---- analytics plug-in (PlatformManager gates logEvent on consent) ----
    virtual void analyticsInit() = 0;
    virtual void analyticsStartSession() = 0;
    virtual void logEvent(const std::string& category, const std::string& action, const std::string& label,
                          long value) = 0;

    // ---- play-services plug-in ----
    virtual void playServicesInit() = 0;
    // Reports its outcome through PlatformManager::onConnectionStatusChanged.
    virtual void signin(bool interactive) = 0;
    virtual void submitScore(const std::string& board, long score) = 0;
    virtual void showAllLeaderboards() = 0;
};
