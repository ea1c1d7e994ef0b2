/*
 * Passes the game's device calls to the current NativeHelper and brings the device's answers back
 * to the game thread. Outgoing calls go through nativeHelper(), which settles on a helper at first
 * use and keeps it. Incoming reports copy their arguments into a lambda, queue it on the
 * scheduler, and look up the receiver in the shared Slots object when it runs. A report that finds
 * no receiver at that moment is dropped.
 */
#include "platform/PlatformManager.h"

#include <array>
#include <utility>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "platform/NativeHelper.h"
#include "platform/OfflineNativeHelper.h"

namespace {

// Slots and settings are touched on the game thread only; reports from other
// threads reach them through the scheduler's game-thread queue.
struct Slots {
    PlatformOptions options;
    std::shared_ptr<NativeHelper> helper;
    PlatformManager::HelperFactory defaultHelper;
    PlatformManager::VideoCallBack video;
    PlatformManager::ShareCallBack share;
    PlatformManager::NameCallBack name;
    PlatformManager::Name2CallBack name2;
    // Not owned: it must be replaced or set to null before the listener is destroyed, because
    // queued status reports read it later.
    PlayServicesListener* listener = nullptr;
};

Slots& slots() {
    // Built on the first call, so a helper factory registered from a static initialiser in another
    // source file finds it ready, whatever the initialisation order.
    static Slots s;
    return s;
}

// The pages the game links to. Fixed: nothing the player or a report supplies
// ever becomes part of an address.
constexpr const char* kStorePage = "https://velvo.example/store";
constexpr const char* kFacebookPage = "https://www.facebook.com/velvogame";
constexpr const char* kInstagramPage = "https://www.instagram.com/velvogame";
constexpr const char* kFacebookStudioPage = "https://www.facebook.com/velvostudio";
constexpr const char* kInstagramStudioPage = "https://www.instagram.com/velvostudio";

struct PromoPage {
    int promo;
    const char* url;
};
// Store pages of the studio's other games, by promotion number.
constexpr std::array<PromoPage, 3> kPromoPages = {{
    {9, "https://velvo.example/games/9"},
    {10, "https://velvo.example/games/10"},
    {11, "https://velvo.example/games/11"},
}};

// Runs `fn` on the game thread at the start of the next scheduler update; the
// slot is read then, so a call-back replaced in between is the one that runs.
void onGameThread(std::function<void()> fn) {
    ve::Director::getInstance()->getScheduler()->performFunctionInGameThread(std::move(fn));
}

// The pointer to member selects the slot, so one template serves the video, share and both name
// call-backs although their types differ.
template <class Slot, class... Args>
void invoke(Slot Slots::*slot, Args... args) {
    // A copy: the call-back may replace its own slot while it runs.
    Slot callBack = slots().*slot;
    if (callBack) callBack(args...);
}

} // namespace

// Stores a copy. The reference that options() returns refers to that copy, so a later configure
// changes what its holder sees.
void PlatformManager::configure(const PlatformOptions& options) { slots().options = options; }
const PlatformOptions& PlatformManager::options() { return slots().options; }

// Null empties the slot, and the next nativeHelper() call chooses again. The slot lets go of the
// previous helper here, so do not keep a reference from nativeHelper() across this call.
void PlatformManager::setNativeHelper(std::shared_ptr<NativeHelper> helper) { slots().helper = std::move(helper); }

// Only stores the factory; a helper already in place stays in use.
void PlatformManager::registerDefaultHelper(HelperFactory factory) { slots().defaultHelper = std::move(factory); }

// A helper already set wins, then the factory's, then the offline one. A factory that returns null
// also ends at the offline helper, so the reference is never made from a null pointer. The choice
// is stored, so the factory is not asked again while a helper is in place.
NativeHelper& PlatformManager::nativeHelper() {
    if (!slots().helper && slots().defaultHelper) slots().helper = slots().defaultHelper();
    if (!slots().helper) slots().helper = std::make_shared<OfflineNativeHelper>();
    return *slots().helper;
}

bool PlatformManager::isCountryGDRP() { return nativeHelper().isCountryGDRP(); }
bool PlatformManager::didSeeGdrpWindowOnce() { return nativeHelper().didSeeGdrpWindowOnce(); }
bool PlatformManager::isGDPR_Optin() { return nativeHelper().isGDPR_Optin(); }
void PlatformManager::setGDPR_Optin(bool optedIn) { nativeHelper().setGDPR_Optin(optedIn); }
void PlatformManager::openGDRP_window() { nativeHelper().openGDRP_window(); }
bool PlatformManager::isInternetConnection() { return nativeHelper().checkForInternetConnection(); }

bool PlatformManager::isHeyzapAvailable() { return nativeHelper().isHeyzapAvailable(); }
void PlatformManager::fetchHeyzapVideoAd() { nativeHelper().fetchHeyzapVideoAd(); }
void PlatformManager::showHeyzapVideoAdWithCallBack() { nativeHelper().showHeyzapVideoAdWithCallBack(); }

void PlatformManager::open_store_page() { nativeHelper().openUrl(kStorePage); }
const char* PlatformManager::storePage() { return kStorePage; }
void PlatformManager::open_facebook() { nativeHelper().openUrl(kFacebookPage); }
void PlatformManager::open_instagram() { nativeHelper().openUrl(kInstagramPage); }
void PlatformManager::open_facebook_quarne() { nativeHelper().openUrl(kFacebookStudioPage); }
void PlatformManager::open_instagram_quarne() { nativeHelper().openUrl(kInstagramStudioPage); }

void PlatformManager::open_game(int promo) {
    // The promotion numbers in the table are distinct, so at most one page opens: 10 opens the
    // second entry, while 12 matches nothing and is ignored.
    for (const PromoPage& page : kPromoPages)
        if (page.promo == promo) nativeHelper().openUrl(page.url);
}

void PlatformManager::share(const std::string& imagePath, const std::string& text) {
    // The helper takes the text first and the path second, the reverse of this function. Both are
    // strings, so the compiler would not notice a swap.
    nativeHelper().showShareImageWithText(text, imagePath);
}

bool PlatformManager::haptic_available() { return nativeHelper().haptic_available(); }
void PlatformManager::vibrate(int strength) { nativeHelper().vibrate(strength); }

// Each setter replaces the receiver registered before it, and an empty function switches that
// report off.
void PlatformManager::setCallBack(VideoCallBack callBack) { slots().video = std::move(callBack); }
void PlatformManager::setShareDidFinishCallBack(ShareCallBack callBack) { slots().share = std::move(callBack); }
void PlatformManager::setNameCallBack(NameCallBack callBack) { slots().name = std::move(callBack); }
void PlatformManager::setName2CallBack(Name2CallBack callBack) { slots().name2 = std::move(callBack); }

void PlatformManager::heyzapVideoCompleted(const std::string& name, int state) {
    // Captures copies, because the lambda runs after this function has returned and the caller's
    // string may be gone by then.
    onGameThread([name, state] { invoke(&Slots::video, name, state); });
}

void PlatformManager::onShareDidFinish(bool finished) {
    onGameThread([finished] { invoke(&Slots::share, finished); });
}

void PlatformManager::nativeReturnName(const std::string& name) {
    onGameThread([name] { invoke(&Slots::name, name); });
}

void PlatformManager::nativeReturnName2(const std::string& first, const std::string& second) {
    onGameThread([first, second] { invoke(&Slots::name2, first, second); });
}

void PlatformManager::onConnectionStatusChanged(int status) {
    onGameThread([status] {
        // Reads the listener when the lambda runs, so one cleared after the report was queued is
        // not called.
        if (PlayServicesListener* listener = slots().listener) listener->onConnectionStatusChanged(status);
    });
}

void PlatformManager::analyticsInit() { nativeHelper().analyticsInit(); }
void PlatformManager::analyticsStartSession() { nativeHelper().analyticsStartSession(); }

void PlatformManager::logEvent(const std::string& category, const std::string& action, const std::string& label,
                               long value) {
    // Consent is asked of the helper for each event and not remembered here. The offline helper
    // answers false, so with it no event gets past this line.
    if (isGDPR_Optin()) nativeHelper().logEvent(category, action, label, value);
}

void PlatformManager::playServicesInit() { nativeHelper().playServicesInit(); }
void PlatformManager::signin(bool interactive) { nativeHelper().signin(interactive); }
void PlatformManager::setListener(PlayServicesListener* listener) { slots().listener = listener; }
PlayServicesListener* PlatformManager::getListener() { return slots().listener; }
void PlatformManager::submitScore(const std::string& board, long score) { nativeHelper().submitScore(board, score); }
void PlatformManager::showAllLeaderboards() { nativeHelper().showAllLeaderboards(); }
