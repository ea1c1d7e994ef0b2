#pragma once
// The device services of the desktop player. No consent window is needed;
// analytics go to a local log only while the player has opted in; rewarded
// videos exist only with the fake-ads option (a simulated video of a few
// seconds of game time, reported watched); sharing keeps the picture, writes
// the text beside it, shows the picture through the system's opener where
// there is a display and reports the sheet closed at once; pages open through
// the same opener (https addresses only, an argument vector, never a shell);
// vibration exists only with the haptics option, and each request is logged
// and recorded; leaderboards keep the best score per board in a file of the
// writable folder.
#include <map>
#include <string>
#include <vector>

#include "platform/NativeHelper.h"

class DesktopNativeHelper : public NativeHelper {
public:
    // `opener`: the program started with the address (or the shared
    // picture's path) as its one argument. `needsDisplay`: without a display
    // (DISPLAY or WAYLAND_DISPLAY) pages and pictures are only logged, since
    // the opener would have nowhere to show them.
    explicit DesktopNativeHelper(std::string opener = "xdg-open", bool needsDisplay = true);
    ~DesktopNativeHelper() override;

    bool isCountryGDRP() override { return false; }
    bool didSeeGdrpWindowOnce() override { return true; }
    bool isGDPR_Optin() override;
    void setGDPR_Optin(bool optedIn) override;
    void openGDRP_window() override {}
    bool checkForInternetConnection() override { return true; }

    bool isHeyzapAvailable() override;
    void fetchHeyzapVideoAd() override;
    void showHeyzapVideoAdWithCallBack() override;

    // Refuses (one log line) anything but an https address without white space
    // or control characters.
    void openUrl(const std::string& url) override;
    // The text goes to sharedTextPath(imagePath). A missing picture or text
    // that cannot be written is logged and the share reported not finished;
    // either way the report comes, so touch dispatch always comes back.
    void showShareImageWithText(const std::string& text, const std::string& imagePath) override;

    bool haptic_available() override;
    void vibrate(int strength) override;
    // The strengths asked for so far, oldest first.
    const std::vector<int>& vibrations() const { return vibrations_; }

    void analyticsInit() override {}
    void analyticsStartSession() override;
    void logEvent(const std::string& category, const std::string& action, const std::string& label,
                  long value) override;

    void playServicesInit() override {}
    void signin(bool interactive) override;
    // Keeps the higher of the stored and the given score.
    void submitScore(const std::string& board, long score) override;
    void showAllLeaderboards() override;

    // The best score per board as stored (empty when none).
    static std::map<std::string, long> leaderboards();
    // File names in the writable folder.
    static constexpr const char* kLeaderboardFile = "leaderboards.txt";
    static constexpr const char* kAnalyticsFile = "analytics.log";
    static constexpr const char* kOptInKey = "analytics_opt_in";
    // Beside the shared picture: its name with ".txt" for the extension.
    static std::string sharedTextPath(const std::string& imagePath);

private:
    // Starts the opener on `argument` where there is a display; logs what
    // happened otherwise. `what` names the argument in the log line.
    void open(const std::string& argument, const char* what);

    std::string opener_;
    std::vector<int> vibrations_;
    bool needsDisplay_ = true;
};
