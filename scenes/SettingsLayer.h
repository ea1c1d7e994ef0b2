#pragma once
// The settings screen: the player's switches (music, sound effects and, on a
// device with haptics, vibration) as a list, the social band with the
// studio's and the publisher's pages (each button pays 25 coins on its first
// visit, once per installation) and, where the law asks for consent, the
// privacy button that reopens the consent window. The screen flips nothing
// itself: a switch is reported to the delegate, coins to onGiveCoins.
// Swallows every other tap while it shows. Game thread only.
#include <array>
#include <functional>

#include "scenes/GameLayer.h"
#include "scenes/SettingsDelegate.h"
#include "widgets/SPCollectionView.h"
#include "widgets/SPCollectionViewDelegate.h"

class SettingsCell;

class SettingsLayer : public GameLayer, public SPCollectionViewDelegate {
public:
    static constexpr int kSocialButtons = 4;
    static constexpr int kSocialCoins = 25;
    static constexpr float kSocialCoinsDelay = 0.4f;  // seconds
    static constexpr int kBadgeTag = 11;
    static constexpr int kBandZ = 5, kSocialButtonZ = 7, kListZ = 2, kPrivacyZ = 5;
    static constexpr int kVibrationStrength = 2;

    static SettingsLayer* create();

    // Builds the screen; the social band only `with_social`. Call once.
    void animateOnEnter(bool with_social);
    void animateOnEnter() override { animateOnEnter(true); }

    // Not owned; may be null (switches then flip nothing).
    void setDelegate(SettingsDelegate* delegate) { delegate_ = delegate; }
    SettingsDelegate* getDelegate() const { return delegate_; }
    // (amount, delay in seconds): the owner adds the coins after the delay.
    std::function<void(int amount, float delay)> onGiveCoins;

    // "coins_given_%i" of social button n (1..4).
    static void set_coins_given(int n);
    static bool get_coins_given(int n);

    // A tap on social button n (1..4): its page, and its coins the first time.
    void didSelectSocial(int n);

    // ---- SPCollectionViewDelegate ----
    int getNumberOfSections(SPCollectionView* view) override { return 1; }
    int getNumberOfItems(SPCollectionView* view, int section) override;
    ve::Size getCellSize(SPCollectionView* view, int section, int item) override;
    SPCollectionViewCell* getCellItem(SPCollectionView* view, int section, int item) override;
    // Flips the switch through the delegate, vibrates when vibration was just
    // turned on, clicks and animates the switch.
    void didSelectCell(SPCollectionView* view, SPCollectionViewCell* cell) override;

    // ---- what a player and a test look at ----
    SPCollectionView* getList() const { return list_.get(); }
    // The row showing settings_type `type`, or null.
    SettingsCell* getRow(int type) const;
    ve::Sprite* getBand() const { return band_.get(); }
    ve::Sprite* getStudioTitle() const { return studioTitle_.get(); }
    ve::Sprite* getPublisherTitle() const { return publisherTitle_.get(); }
    // Button n, 1..4; null outside.
    SPButton* getSocialButton(int n) const;
    // Null where no consent is needed.
    SPButton* getPrivacyButton() const { return privacy_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    SettingsLayer() = default;
    ~SettingsLayer() override;

private:
    void buildSocialBand(const ContainerLayout& l);
    void buildList(const ContainerLayout& l);
    void buildPrivacyButton(const ContainerLayout& l);

    SettingsDelegate* delegate_ = nullptr;
    std::vector<int> items_;  // the switches shown, read once when built
    ve::RefPtr<SPCollectionView> list_;
    ve::RefPtr<ve::Sprite> band_, studioTitle_, publisherTitle_;
    std::array<ve::RefPtr<SPButton>, kSocialButtons> social_;
    ve::RefPtr<SPButton> privacy_;
    bool built_ = false;
};
