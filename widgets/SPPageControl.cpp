/*
 * Builds a row of dot sprites and recolours them to mark one page. init sets the spacing, the
 * colours and the height before it calls addIndicatorDots, which reads them. Each dot's tag is its
 * index, and setActiveDot picks by that tag; new dots stay inactive until it is called.
 */
#include "widgets/SPPageControl.h"

#include "engine/actions/ActionInterval.h"

namespace {

constexpr const char* kDotPicture = "circle_0.png";
constexpr float kTintSeconds = 0.15f;

} // namespace

SPPageControl* SPPageControl::create(float dotSize, float spacing, int count, ve::Color3B inactive,
                                     ve::Color3B active) {
    return ve::createObject<SPPageControl>(dotSize, spacing, count, inactive, active);
}

bool SPPageControl::init(float dotSize, float spacing, int count, ve::Color3B inactive, ve::Color3B active) {
    if (!ve::Sprite::init()) return false;
    spacing_ = spacing;
    inactive_ = inactive;
    active_ = active;
    // Node's own size: no texture rectangle, so the control itself stays undrawn.
    ve::Node::setContentSize(ve::Size(dotSize, dotSize));
    addIndicatorDots(count);
    return true;
}

void SPPageControl::addIndicatorDots(int count) {
    // The list holds plain pointers, so it is emptied together with the removal of the children.
    for (ve::Sprite* dot : dots_) dot->removeFromParent();
    dots_.clear();
    float h = getContentSize().height;
    float d = 0;
    for (int i = 0; i < count; ++i) {
        ve::Sprite* dot = ve::Sprite::create(kDotPicture);
        if (!dot) break;  // the miss is logged by the texture cache
        dot->setColor(inactive_);
        float height = dot->getContentSize().height;
        // A picture 40 points high in a control 10 high is scaled by 0.25.
        if (height > 0) dot->setScale(h / height);
        d = dot->getBoundingBox().size.width;
        dot->setPosition((d + spacing_) * float(i) + d * 0.5f, h * 0.5f);
        addChild(dot, 0, i);
        dots_.push_back(dot);
    }
    int made = int(dots_.size());
    // Gaps lie only between dots: three dots 10 wide, spaced by 5, have centres at 5, 20 and 35
    // and a row width of 2 * 5 + 10 * 3 = 40.
    float width = made > 0 ? float(made - 1) * spacing_ + d * float(made) : 0.0f;
    ve::Node::setContentSize(ve::Size(width, h));
}

ve::Sprite* SPPageControl::getIndocatorDotByIndex(int index) const {
    if (index < 0 || index >= int(dots_.size())) return nullptr;
    return dots_[std::size_t(index)];
}

void SPPageControl::setActiveDot(int index, bool animated) {
    // An index without a dot, such as -1, turns the whole row inactive.
    for (ve::Sprite* dot : dots_) {
        ve::Color3B colour = dot->getTag() == index ? active_ : inactive_;
        // A tint still running from an earlier page change must not win.
        dot->stopAllActions();
        if (animated) {
            dot->runAction(ve::TintTo::create(kTintSeconds, colour));
        } else {
            dot->setColor(colour);
        }
    }
}
