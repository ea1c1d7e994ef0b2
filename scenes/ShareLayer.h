#pragma once
// The share overlay: the result card popping in over a dark backdrop, a close
// button on the card's corner and a pulsing share button under it. It only
// reports: close and share are the main scene's to act on. Swallows every
// other tap while it shows.
#include <functional>

#include "scenes/GameLayer.h"

class ShareSquare;

class ShareLayer : public GameLayer {
public:
    static constexpr int kCardZ = 99999;
    static constexpr int kButtonZ = 10;
    static constexpr int kPulseTag = 31;

    static ShareLayer* create();
    // Builds the overlay and pops the card in over 0.35 s. Call once.
    void prepare();

    // ---- what the buttons report ----
    std::function<void()> onClose, onShare;

    ShareSquare* getCard() const { return card_.get(); }
    SPButton* getCloseButton() const { return close_.get(); }
    SPButton* getShareButton() const { return share_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    ShareLayer() = default;
    ~ShareLayer() override = default;

private:
    ve::RefPtr<ShareSquare> card_;  // child of the layer; the close button is the card's
    ve::RefPtr<SPButton> close_, share_;
};
