#pragma once
// The game's one door to the device: every platform question and request goes
// through these static calls, which forward to the current NativeHelper: the
// one installed, else one made by the factory the platform registered at
// start-up (the desktop player registers its own), else the offline helper. The few answers that are fixed
// on this platform are answered here without asking.
//
// Incoming reports (the entry points below) may arrive on any thread. Each is
// posted to the game thread through the director's scheduler and runs the
// call-back stored at that moment in its slot, if any, during the next
// Scheduler::update. Each kind has one slot; setting replaces it.
//
// Everything else: game thread only.
#include <functional>
#include <memory>
#include <string>

class NativeHelper;

// What the desktop player was asked for on its command line.
struct PlatformOptions {
    // --fake-ads: a video is always available; showing one plays a simulated
    // video of `fakeVideoSeconds` of game time and reports it watched.
    bool fakeAds = false;
    float fakeVideoSeconds = 2.0f;
    // --haptics: the device answers that it can vibrate (and records each
    // vibration it is asked for), so the vibration switch shows.
    bool haptics = false;
    // --headless: nothing is shown on the desktop, so pages and shared
    // pictures are only logged.
    bool headless = false;
};

// Listener of the play-services plug-in. Operations do nothing by default.
class PlayServicesListener {
public:
    virtual ~PlayServicesListener() = default;
    // kPlayServicesConnected when signed in; other values are failures.
    virtual void onConnectionStatusChanged(int status) {}
};

class PlatformManager {
public:
    static constexpr int kPlayServicesConnected = 1000;

    // ---- set-up ----
    // Options for the desktop helper; takes effect for calls made afterwards.
    static void configure(const PlatformOptions& options);
    static const PlatformOptions& options();
    // Installs the helper that makes the calls; null goes back to the default.
    static void setNativeHelper(std::shared_ptr<NativeHelper> helper);
    // The platform's own helper, made on first need when none is installed.
    // Registered once at start-up by the platform implementation; without one
    // the game runs against the offline helper (no device services at all).
    using HelperFactory = std::function<std::shared_ptr<NativeHelper>()>;
    static void registerDefaultHelper(HelperFactory factory);
    static NativeHelper& nativeHelper();

    // ---- consent ----
    static bool isCountryGDRP();
    static bool didSeeGdrpWindowOnce();
    static bool isGDPR_Optin();
    // The player's choice on this platform (stored; off until chosen).
    static void setGDPR_Optin(bool optedIn);
    static void openGDRP_window();

    // ---- connectivity ----
    static bool isInternetConnection();

    // ---- rewarded video ----
    static bool isHeyzapAvailable();
    static void fetchHeyzapVideoAd();
    static void showHeyzapVideoAdWithCallBack();

    // ---- social and store pages (fixed https addresses) ----
    static void open_facebook();
    static void open_instagram();
    static void open_facebook_quarne();
    static void open_instagram_quarne();
    // Store page of another game of ours (promotions 9, 10, 11); others do nothing.
    static void open_game(int promo);
    // The game's own listing on the store (to rate it), and its address.
    static void open_store_page();
    static const char* storePage();

    // ---- sharing ----
    // The device must answer every share through onShareDidFinish.
    static void share(const std::string& imagePath, const std::string& text);

    // ---- haptics ----
    static bool haptic_available();
    // `strength`: larger is stronger; the caller checks the player's vibration switch.
    static void vibrate(int strength);

    // ---- call-back slots (run on the game thread) ----
    using VideoCallBack = std::function<void(const std::string& name, int state)>;
    using ShareCallBack = std::function<void(bool finished)>;
    using NameCallBack = std::function<void(const std::string& name)>;
    using Name2CallBack = std::function<void(const std::string& first, const std::string& second)>;
    static void setCallBack(VideoCallBack callBack);
    static void setShareDidFinishCallBack(ShareCallBack callBack);
    static void setNameCallBack(NameCallBack callBack);
    static void setName2CallBack(Name2CallBack callBack);

    // ---- entry points of the device (any thread) ----
    static void heyzapVideoCompleted(const std::string& name, int state);
    static void onShareDidFinish(bool finished);
    static void nativeReturnName(const std::string& name);
    static void nativeReturnName2(const std::string& first, const std::string& second);
    // The play-services plug-in's connection report, delivered to the listener.
    static void onConnectionStatusChanged(int status);

    // ---- analytics plug-in ----
    static void analyticsInit();
    static void analyticsStartSession();
    // Forwarded only while isGDPR_Optin() answers true.
    static void logEvent(const std::string& category, const std::string& action, const std::string& label,
                         long value = 0);

    // ---- play-services plug-in ----
    static void playServicesInit();
    static void signin(bool interactive);
    // Not owned; null clears. The listener must clear itself before it dies.
    static void setListener(PlayServicesListener* listener);
    static PlayServicesListener* getListener();
    static void submitScore(const std::string& board, long score);
    static void showAllLeaderboards();

    // ---- fixed on this platform ----
    static bool isIpad() { return false; }
    static bool isIphoneX() { return false; }
    static bool availableNativeReview() { return false; }
    static void requestReview() {}
    static void gameplay_start() {}
    static void gameplay_finished(int level) {}
    static void showPlumbartSquare() {}
    static void hidePlumbartSquare() {}
    static void fetchPlumbartSquare() {}
    static bool isPlumbartSquareReady() { return false; }
    static bool isPlumbartSquareShows() { return false; }
};
