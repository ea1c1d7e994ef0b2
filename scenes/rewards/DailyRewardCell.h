#pragma once
// One day of the daily reward: a frame with the day's number, its coins (or
// day five's gun), and a clock while it waits or a check once collected. The
// parts are made on the first updateContent and reused.
#include "progression/DailyRewards.h"
#include "widgets/SPCollectionViewCell.h"

class CoinsAmmountSprite;

class DailyRewardCell : public SPCollectionViewCell {
public:
    static const ve::Color3B kBlue;  // (0, 176, 237)
    static const ve::Color3B kGold;  // (244, 222, 37): a gun not yet collected

    static DailyRewardCell* create();

    // The day this row shows next time updateContent runs (held while shown).
    void setItem(DailyRewardItem* item) { item_ = item; }
    DailyRewardItem* getItem() const { return item_.get(); }
    void updateContent() override;
    // Collected or not; `animated` is the moment of collecting: the highlight
    // lights, the row pulses, a glow bursts and ten sparks fly.
    void setStateCompleted(bool completed, bool animated);
    bool getCompleted() const { return completed_; }

    // ---- parts ----
    ve::Sprite* getFrame() const { return frame_.get(); }
    ve::Sprite* getHighlight() const { return highlight_.get(); }
    ve::Label* getDayLabel() const { return day_.get(); }
    CoinsAmmountSprite* getCoins() const { return coins_.get(); }
    ve::Sprite* getCollectedIcon() const { return collected_.get(); }
    ve::Sprite* getClock() const { return clock_.get(); }
    ve::Sprite* getClockHand() const { return hand_.get(); }
    ve::Sprite* getGun() const { return gun_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    DailyRewardCell() = default;
    ~DailyRewardCell() override = default;

private:
    void makeParts();
    bool isGunDay() const { return item_ && item_->getType() == DAILY_REWARD_GUN; }

    ve::RefPtr<DailyRewardItem> item_;
    bool completed_ = false;
    ve::RefPtr<ve::Sprite> frame_, highlight_, collected_, clock_, hand_, gun_;
    ve::RefPtr<ve::Label> day_;
    ve::RefPtr<CoinsAmmountSprite> coins_;
};
