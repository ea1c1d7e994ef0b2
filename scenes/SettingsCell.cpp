/*
 * Lays out one settings row from its type and current size, reading the name and the on/off state
 * from Settings. updateContent() makes the label and the switch when they are missing, places them
 * again on each call and ends at rest through changeState(). The type therefore has to be set
 * before updateContent() runs.
 */
#include "scenes/SettingsCell.h"

#include <algorithm>

#include "app/SpaceDirector.h"
#include "core/Settings.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"

namespace {

constexpr const char* kSwitchFolder = "spine/toggle/";
constexpr const char* kSwitchName = "toggle";
// Shares of the row's height.
constexpr float kLabelHeight = 0.39f;
constexpr float kSwitchHeight = 0.65f;
const ve::Color3B kLabelColour(229, 229, 229);

} // namespace

SettingsCell* SettingsCell::create() {
    SettingsCell* cell = ve::createObject<SettingsCell>();
    if (cell) cell->setReuseIdentifier(kReuseIdentifier);
    return cell;
}

const char* SettingsCell::stateAnimation(bool on, bool switching) {
    if (switching) return on ? "turn_on" : "turn_off";
    return on ? "idle_on" : "idle_off";
}

void SettingsCell::updateContent() {
    SPCollectionViewCell::updateContent();
    const ve::Size size = getContentSize();
    const float h = size.height;

    const std::string name = Settings::getName(type_);
    if (!label_) {
        label_ = screen_parts::label(name, screen_parts::kBoldFont, std::max(1.0f, kLabelHeight * h), kLabelColour);
        label_->setAnchorPoint({0.0f, 0.5f});
        addChild(label_.get());
    } else {
        label_->setString(name);
    }
    label_->setPosition(0, 0.5f * h);

    // A skeleton that fails to load leaves switch_ null: the row shows its label alone, and the
    // next updateContent() tries again.
    if (!switch_) {
        switch_ = SpaceDirector::get_spine_skeleton_animation(kSwitchFolder, kSwitchName, true, true);
        if (switch_) {
            switch_->setTimeScale(kSwitchTimeScale);
            addChild(switch_.get(), kSwitchZ);
        }
    }
    if (switch_) {
        // Measured at rest in its own space: right edge on the row's right
        // edge, middle at half the row's height.
        switch_->setScale(1);
        switch_->setPosition(0, 0);
        const ve::Rect own = switch_->getSkeletonBounds();
        // Bounds without height would divide by zero, so such a switch stays at scale 1 at the
        // origin. Otherwise, for a 300 x 100 row and bounds 50 high with maxX 40 and midY 10, the
        // scale is 65 / 50 = 1.3 and the position (300 - 52, 50 - 13) = (248, 37).
        if (own.size.height > 0) {
            const float scale = kSwitchHeight * h / own.size.height;
            switch_->setScale(scale);
            switch_->setPosition(size.width - scale * own.getMaxX(), 0.5f * h - scale * own.getMidY());
        }
    }
    changeState(false);
}

// The state is read here, not passed in, so a flip must already be stored in Settings when this is
// called with `switching`.
void SettingsCell::changeState(bool switching) {
    if (switch_) switch_->setAnimation(0, stateAnimation(Settings::getStateOn(type_), switching), false);
}
