#pragma once
// The end of a run: the best score, the level, restart, leaderboards, one
// social button, share, and the video and promotion offers at the same spot
// (the main scene chooses which of the two shows). Swallows every other tap.
#include <functional>

#include "platform/AdManagerDelegate.h"
#include "scenes/GameLayer.h"

struct GameOverInfo {
    int score = 0;  // the run's score
    int level = 0;  // the level index (0 = the first level)
    int best = 0;   // the best score
};

class GameOverLayer : public GameLayer {
public:
    // The one social button, picked by a draw of 0..99.
    enum class Social { Facebook, Rate, Instagram };
    // Which offer shows at the video/promotion spot.
    enum class FollowUp { None, Video, Promotion };

    static constexpr int kPulseTag = 7;  // the video button's and promotion button's breathing
    static constexpr int kVideoCoins = kRewardedVideoCoins;

    static GameOverLayer* create();

    using GameLayer::animateOnEnter;
    // Builds the screen and slides its parts in (0.5 s). Call once.
    void animateOnEnter(const GameOverInfo& info);

    // ---- the main scene's choices ----
    // 0..29 facebook, 30..59 rate, 60..99 instagram.
    static Social socialForDraw(int draw);
    // With r1, r2 draws of 1..100: the video when r1 > 75 and one is
    // available; else the promotion when r2 < 50 and a daily reward was ever
    // collected; else the video when one is available; else nothing.
    static FollowUp followUpFor(int r1, int r2, bool videoAvailable, bool dailyRewardCollected);
    // Shows the one offer and hides the other.
    void showFollowUp(FollowUp followUp);
    // The promotion button shows promoted game `promo` (9, 10 or 11) and
    // answers true; any other number shows the first entry's picture and
    // answers false (a tap then does nothing but report).
    bool setPromotion(int promo);
    // The share button shows only for a score of 4 or more on a level after the first.
    static bool sharesFor(const GameOverInfo& info);

    // ---- what the buttons report ----
    std::function<void()> onRestart, onLeaderboards, onShare, onVideo, onPromotion;
    std::function<void()> onFacebook, onInstagram, onRate;

    const GameOverInfo& getInfo() const { return info_; }
    Social getSocial() const { return social_; }
    ve::Label* getBestTitle() const { return bestTitle_.get(); }
    ve::Label* getBestLabel() const { return bestLabel_.get(); }
    ve::Label* getLevelLabel() const { return levelLabel_.get(); }
    SPButton* getRestartButton() const { return restart_.get(); }
    SPButton* getVideoButton() const { return video_.get(); }
    SPButton* getPromotionButton() const { return promotion_.get(); }
    SPButton* getSocialButton() const { return socialButton_.get(); }
    SPButton* getLeaderboardsButton() const { return leaderboards_.get(); }
    SPButton* getShareButton() const { return share_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    GameOverLayer() = default;
    ~GameOverLayer() override = default;

private:
    void buildLabels(const ContainerLayout& l);
    void buildButtons(const ContainerLayout& l);
    SPButton* addButton(const char* picture, float width, const ve::Vec2& place, std::function<void()>* callback);
    void videoTapped();
    void slideIn(ve::Node* node, float drop);

    GameOverInfo info_;
    Social social_ = Social::Facebook;
    float promotionWidth_ = 0;  // points, the promotion's full breath
    ve::RefPtr<ve::Label> bestTitle_, bestLabel_, levelLabel_;  // children
    ve::RefPtr<SPButton> restart_, video_, promotion_, socialButton_, leaderboards_, share_;
};
