#pragma once
// The "BLACK LIST" overlay: the bosses of the current black list with their
// figures, names and defeated marks, the list's number, and under them the
// claim button once every boss is defeated (it keeps the bonus machine, moves
// the shop on to the next list and reports onMachine) or an inactive button
// that says no reward is possible yet. The list is exactly as tall as its
// rows and does not scroll.
#include <functional>
#include <vector>

#include "progression/ShopDataModel.h"
#include "scenes/GameLayer.h"
#include "widgets/SPCollectionViewDelegate.h"

class SPCollectionView;

class BossListLayer : public GameLayer, public SPCollectionViewDelegate {
public:
    static constexpr int kPulseTag = 1;

    static BossListLayer* create();
    // Builds the screen from the shop's current list and pops the popup in.
    // Call once.
    void prepare();

    // Set by the main scene: the close button (onBack) and the claim's
    // machine report.
    std::function<void()> onMachine;

    // ---- SPCollectionViewDelegate ----
    int getNumberOfSections(SPCollectionView* view) override { return 1; }
    int getNumberOfItems(SPCollectionView* view, int section) override { return int(entries_.size()); }
    ve::Size getCellSize(SPCollectionView* view, int section, int item) override;
    SPCollectionViewCell* getCellItem(SPCollectionView* view, int section, int item) override;

    // ---- what the player sees ----
    bool getAllDefeated() const { return allDefeated_; }
    const std::vector<BlackListEntry>& getEntries() const { return entries_; }
    ve::Sprite* getPopup() const { return popup_.get(); }
    SPCollectionView* getList() const { return list_.get(); }
    ve::Label* getHeading() const { return heading_.get(); }
    SPButton* getClaimButton() const { return claim_.get(); }
    SPButton* getCloseButton() const { return close_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    BossListLayer() = default;
    ~BossListLayer() override = default;

private:
    void addClaimButton();
    void didSelectClaim();

    bool prepared_ = false;
    bool claimed_ = false;
    bool allDefeated_ = true;
    std::vector<BlackListEntry> entries_;
    ve::RefPtr<ve::Sprite> popup_;
    ve::RefPtr<SPCollectionView> list_;
    ve::RefPtr<ve::Label> heading_;
    ve::RefPtr<SPButton> claim_, close_;
};
