#pragma once
// The cover over an outfits page that is still locked: a dark panel with a
// lock, what is needed ("UNLOCK %i GUNS", "REACH LEVEL %i") and how far the
// player is, as a count and a bar. Game thread only.
#include <string>

#include "engine/render/Label.h"
#include "engine/scene/Sprite.h"

namespace ve {
class ProgressTimer;
}

// How far the player is towards opening an outfits page.
struct OutfitsPageLock {
    bool locked = false;   // pages without a requirement are never locked
    std::string requirement;
    int count = 0, target = 0;
    int percent = 0;       // 0..100
};

class OutfitsLockedLayer : public ve::Sprite {
public:
    // The lock of `page` now (owned guns, level index); pages other than
    // 3, 4, 6 and 7 are open.
    static OutfitsPageLock lockOf(int page);

    // A cover of `size` points. Autoreleased.
    static OutfitsLockedLayer* create(const ve::Size& size);
    // Draws the cover of `page`.
    void prepare(int page);

    ve::Label* getRequirement() const { return requirement_; }
    ve::Label* getCount() const { return count_; }
    ve::ProgressTimer* getFill() const { return fill_; }
    ve::Sprite* getLock() const { return lock_; }
    ve::Sprite* getBar() const { return bar_; }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    OutfitsLockedLayer() = default;
    ~OutfitsLockedLayer() override = default;

private:
    // Children, made by prepare.
    ve::Sprite* lock_ = nullptr;
    ve::Sprite* bar_ = nullptr;
    ve::ProgressTimer* fill_ = nullptr;
    ve::Label* count_ = nullptr;
    ve::Label* requirement_ = nullptr;
};
