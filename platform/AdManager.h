#pragma once
// Rewarded videos: asks the device for one, keeps the game silent and
// untouchable while it plays, and reports the outcome to one delegate.
// One request at a time: a new show or fetch replaces the remembered type, so a
// late report is counted for the newest request. Game thread only.
#include <string>

#include "platform/AdManagerDelegate.h"

class AdManager {
public:
    // Made on first use; registers callback_ad_video as the video call-back.
    static AdManager* getInstance();

    // Not owned; may be null. The delegate clears itself before it dies.
    void setDelegate(AdManagerDelegate* delegate) { delegate_ = delegate; }
    AdManagerDelegate* getDelegate() const { return delegate_; }

    bool is_available_VideoAd() const;
    // Reports state 5 at once when a video is ready; otherwise asks for one.
    void fetch_VideoAd(int type);
    // Touch dispatch goes off until an ending report (0, 1 or 2) arrives.
    void show_VideoAd(int type);
    // The device's report; `name` is not used.
    void callback_ad_video(const std::string& name, int state);

    // The type of the latest request.
    int getCurrentType() const { return type_; }

private:
    AdManager();
    AdManagerDelegate* delegate_ = nullptr;
    int type_ = 0;
};
