#pragma once
// Why a rewarded video is watched, and the state its report carries.

enum WATCH_VIDEO_TYPE : int {
    WATCH_VIDEO_TYPE_CONTINUE = 1,
    WATCH_VIDEO_TYPE_SHOP = 2,
    WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN = 3,
    WATCH_VIDEO_TYPE_GAMEOVER_COINS = 4,
    WATCH_VIDEO_TYPE_OUTFITS = 5,
};

enum WATCH_VIDEO_STATE : int {
    WATCH_VIDEO_STATE_WATCHED = 0,    // watched to the end: the reward is due
    WATCH_VIDEO_STATE_CLOSED = 1,     // ended without reward
    WATCH_VIDEO_STATE_FAILED = 2,     // ended without reward
    WATCH_VIDEO_STATE_AVAILABLE = 5,  // a video is ready (answer to a fetch)
};

// The coins a watched video pays (the shop's, the outfits' and the game-over
// screen's video buttons).
constexpr int kRewardedVideoCoins = 35;

// The receiver of video outcomes (the main scene). Does nothing by default.
class AdManagerDelegate {
public:
    virtual ~AdManagerDelegate() = default;
    virtual void ad_video_didchange_state(WATCH_VIDEO_TYPE type, WATCH_VIDEO_STATE state) {}
};
