#pragma once
// One row of the settings screen: the switch's name on the left and the
// switch itself, an animated skeleton, on the right. The row's size comes
// from the list; updateContent lays it out in shares of that size.
#include <string>

#include "engine/skeleton/SkeletonNode.h"
#include "widgets/SPCollectionViewCell.h"

class SettingsCell : public SPCollectionViewCell {
public:
    static constexpr int kSwitchZ = 100;
    static constexpr float kSwitchTimeScale = 1.5f;
    static constexpr const char* kReuseIdentifier = "settings";

    // A row of no type yet (-1). Autoreleased.
    static SettingsCell* create();

    // The settings_type the row shows; -1 until set.
    virtual int getType() const { return type_; }
    virtual void setType(int type) { type_ = type; }

    // Builds (first call) or refreshes the label and the switch for the
    // row's type and size, showing the switch's state at rest.
    void updateContent() override;
    // Plays once, on the switch, "turn_on"/"turn_off" when `switching`, else
    // "idle_on"/"idle_off", by the switch's present state.
    void changeState(bool switching);
    // The animation changeState would play.
    static const char* stateAnimation(bool on, bool switching);

    ve::Label* getLabel() const { return label_.get(); }
    ve::SkeletonNode* getSwitch() const { return switch_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    SettingsCell() = default;
    ~SettingsCell() override = default;

private:
    int type_ = -1;
    ve::RefPtr<ve::Label> label_;
    ve::RefPtr<ve::SkeletonNode> switch_;
};
