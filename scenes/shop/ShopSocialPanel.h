#pragma once
// The band at the bottom of the shop pages whose items are not sold for
// coins: the studio's title with its two social buttons right of the screen's
// middle, the publisher's with its two on the left. Each button opens its
// page; the first visit of each pays 25 coins once per installation (the
// settings screen's four rewards, SettingsLayer::get_coins_given), shown by a
// coin badge until it is claimed.
//
// The panel is a node at the band's middle, so it grows and shrinks about
// it. Game thread only.
#include <array>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/scene/Sprite.h"

class ContainerLayout;
class SPButton;

class ShopSocialPanel : public ve::Node {
public:
    static constexpr int kButtons = 4;
    static constexpr int kCoins = 25;
    static constexpr float kCoinsDelay = 0.4f;  // seconds
    static constexpr int kBadgeTag = 11;

    // Some reward is still unclaimed (the panel is shown only then).
    static bool anyUnclaimed();

    // The panel for a screen laid out by `l`, with its middle at (W/2, y).
    static ShopSocialPanel* create(const ContainerLayout& l, float y);

    // (coins, delay in seconds): the owner adds them after the delay.
    std::function<void(int coins, float delay)> onSocialCoins;

    // Button n (1..4), or null.
    SPButton* getButton(int n) const;
    ve::Sprite* getStudioTitle() const { return studio_; }
    ve::Sprite* getPublisherTitle() const { return publisher_; }
    void setButtonsActive(bool active);
    // A tap on button n: its page, and its coins the first time.
    void didSelect(int n);

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    ShopSocialPanel() = default;
    ~ShopSocialPanel() override = default;

private:
    bool build(const ContainerLayout& l);

    std::array<SPButton*, kButtons> buttons_{};  // children
    ve::Sprite* studio_ = nullptr;
    ve::Sprite* publisher_ = nullptr;
};
