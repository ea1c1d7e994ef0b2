#pragma once
// The short burst shown when coins are granted outside a run: a flash, a ring,
// a soft burst, a beam and ten sparks around "+amount" and a coin that pop in
// and pulse; after 2 s it fades and reports onFinished (the owner removes it).
// It only shows the coins; adding them and the sound are the caller's.
// Swallows every tap while it shows.
#include <functional>
#include <vector>

#include "scenes/GameLayer.h"

class CoinsGiveLayer : public GameLayer {
public:
    static constexpr int kSparks = 10;
    static constexpr float kShowSeconds = 2.0f;  // from prepare to finished()
    static constexpr int kFinishTag = 21;

    static CoinsGiveLayer* create();
    // Builds and starts the burst for `amount` coins. Call once.
    void prepare(int amount);
    // Fades everything out over 0.25 s and reports onFinished 0.2 s later.
    // Runs by itself kShowSeconds after prepare.
    void finished();

    // Set by the owner before prepare.
    std::function<void()> onFinished;

    ve::Node* getRewardGroup() const { return group_.get(); }
    ve::Label* getAmountLabel() const { return amount_.get(); }
    ve::Sprite* getCoin() const { return coin_.get(); }
    ve::Sprite* getGlow() const { return glow_.get(); }
    // The ten sparks in the order they left; each leaves the layer once faded.
    const std::vector<ve::RefPtr<ve::Sprite>>& getSparks() const { return sparks_; }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    CoinsGiveLayer() = default;
    ~CoinsGiveLayer() override = default;

private:
    void buildGroup(const ContainerLayout& l, int amount);
    void burst(const ContainerLayout& l);
    void throwSparks(const ContainerLayout& l);

    ve::RefPtr<ve::Node> group_;  // children
    ve::RefPtr<ve::Sprite> glow_;
    ve::RefPtr<ve::Label> amount_;
    ve::RefPtr<ve::Sprite> coin_;
    std::vector<ve::RefPtr<ve::Sprite>> sparks_;
    bool prepared_ = false;
    bool finishing_ = false;
};
