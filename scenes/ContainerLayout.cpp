/*
 * Turns shares of the container into screen points and node scales. Positions start from the
 * screen's centre, the header row or the container's edge, while offsets are measured in container
 * units, so a layout keeps its proportions when the screen is wider or taller than the container.
 */
#include "scenes/ContainerLayout.h"

#include "core/ScreenLayout.h"
#include "engine/scene/Node.h"

ContainerLayout::ContainerLayout(const ve::Size& screen, float headerRowY)
    : screen_(screen), container_(screen_layout::containerSize(screen)), headerRow_(headerRowY) {}

// On a 1200 × 1600 screen with a 900 × 1600 container, (0.1, -0.2) gives (600 + 90, 800 - 320) =
// (690, 480).
ve::Vec2 ContainerLayout::fromCentre(float x, float y) const {
    return {0.5f * screen_.width + cw(x), 0.5f * screen_.height + ch(y)};
}

ve::Vec2 ContainerLayout::fromHeader(float x, float y) const {
    return {0.5f * screen_.width + cw(x), headerRow_ + ch(y)};
}

ve::Vec2 ContainerLayout::containerPoint(const ve::Vec2& p) const {
    return {0.5f * (screen_.width - container_.width) + p.x, 0.5f * (screen_.height - container_.height) + p.y};
}

float ContainerLayout::fromLeft(float share) const { return 0.5f * (screen_.width - container_.width) + cw(share); }

float ContainerLayout::fitWidth(ve::Node* node, float share) const { return scaleToWidth(node, cw(share)); }

float ContainerLayout::fitHeight(ve::Node* node, float share) const { return scaleToHeight(node, ch(share)); }

// Divides by the unscaled content size, so repeating the call gives the same scale instead of
// compounding it.
float ContainerLayout::scaleToWidth(ve::Node* node, float points) {
    const float own = node->getContentSize().width;
    if (own > 0) node->setScale(points / own);
    return node->getScaleX();
}

float ContainerLayout::scaleToHeight(ve::Node* node, float points) {
    const float own = node->getContentSize().height;
    if (own > 0) node->setScale(points / own);
    return node->getScaleY();
}

ve::Vec2 ContainerLayout::inside(const ve::Node* node, float x, float y) {
    const ve::Size& size = node->getContentSize();
    return {x * size.width, y * size.height};
}
