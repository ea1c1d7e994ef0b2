#pragma once
// One row of the boss list: the boss's figure on a band, its name, and a red
// cross over the figure once it has been defeated. The parts are made on the
// first updateContent and refreshed by later ones (a reused row).
#include "widgets/SPCollectionViewCell.h"

class Enemy;

class BossListCell : public SPCollectionViewCell {
public:
    static BossListCell* create();

    // The boss this row shows next time updateContent runs.
    void setEntry(int enemyType, bool defeated);
    void updateContent() override;

    int getEnemyType() const { return enemyType_; }
    bool getDefeated() const { return defeated_; }
    ve::Sprite* getBackground() const { return background_.get(); }
    ve::Sprite* getDefeatedMark() const { return mark_.get(); }
    Enemy* getFigure() const { return figure_.get(); }
    ve::Label* getNameLabel() const { return name_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    BossListCell() = default;
    ~BossListCell() override = default;

private:
    void placeFigure();

    int enemyType_ = 0;
    bool defeated_ = false;
    int shownType_ = -1;  // the type the figure was built for
    ve::RefPtr<ve::Sprite> background_, mark_;
    ve::RefPtr<Enemy> figure_;
    ve::RefPtr<ve::Label> name_;
};
