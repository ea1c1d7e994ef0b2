/*
 * Builds the parts the screens share: a full-size background, a header band, an invisible
 * container, a title and a back button, each made when its getter is first called and then kept.
 * Places come from a ContainerLayout worked out from the layer's size at that first request, so a
 * later change of size does not move a part already made. Touches arrive through one listener, set
 * up in init and checked again on entering. Taps on the buttons go through report, which runs
 * whatever call-back the owner has set by then.
 */
#include "scenes/GameLayer.h"

#include "core/ScreenLayout.h"
#include "engine/base/Director.h"
#include "platform/PlatformManager.h"
#include "scenes/ScreenParts.h"

namespace {

constexpr int kContainerZ = 1;
constexpr int kHeaderRowZ = 2;  // back button and title
constexpr int kBgZ = 0;
constexpr int kHeaderBandZ = 1;

constexpr const char* kBackPicture = "back.png";
constexpr float kBackWidth = 0.15f;   // of cw
constexpr float kBackMargin = 0.02f;  // of cw, from the container's left edge
constexpr float kBackTouchArea = 4.5f;
const ve::Color3B kBackTint(140, 140, 140);

constexpr float kTitleHeight = 0.025f;  // of H
const ve::Vec2 kTitleAnchor(0.5f, 0.6f);

constexpr float kHeaderBandHeight = 0.1f;  // of H
const ve::Color3B kHeaderBandColour(223, 75, 82);

// A sprite without a picture has no size of its own; the texture rectangle gives it the area that
// is coloured and measured.
ve::Sprite* plainBox(const ve::Size& size) {
    ve::Sprite* box = ve::Sprite::create();
    box->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    return box;
}

} // namespace

GameLayer* GameLayer::create() { return ve::createObject<GameLayer>(); }

bool GameLayer::init() {
    if (!ve::Layer::init()) return false;
    touchBlock_ = true;
    listenToTouches();
    return true;
}

void GameLayer::onEnter() {
    ve::Layer::onEnter();
    // A layer cleaned up and added again gets its listener back.
    listenToTouches();
}

void GameLayer::listenToTouches() {
    // init and onEnter both come through here, so a layer that is still registered must not get a
    // second listener.
    if (listener_ && listener_->isRegistered()) return;
    listener_ = ve::forwardTouches(*ve::Director::getInstance()->getEventDispatcher(), this);
}

void GameLayer::animateOnExit(std::function<void()> done) {
    if (done) done();
}

void GameLayer::report(const std::function<void()>& callback) {
    if (!callback) return;
    // The call-back may drop the last other reference to this layer; this one puts the deletion
    // off until report returns.
    ve::RefPtr<GameLayer> keep(this);
    // A copy: the call-back may replace itself or remove the screen.
    auto run = callback;
    run();
}

SPButton* GameLayer::addReportingButton(const std::string& picture, std::function<void()>* slot, ve::Node* parent,
                                       int z) {
    SPButton* button = screen_parts::pictureButton(picture);
    // The lambda keeps the address of the slot, not its content. The slot must therefore live as
    // long as the button can be tapped; callers pass members of the layer itself.
    if (slot) button->setVoidTouchDownCallback([this, slot] { report(*slot); });
    (parent ? parent : this)->addChild(button, z);
    return button;
}

float GameLayer::getHeaderUIDefaultPosY() const {
    return screen_layout::headerRowFraction(PlatformManager::isIphoneX()) * getContentSize().height;
}

ContainerLayout GameLayer::layout() const { return ContainerLayout(getContentSize(), getHeaderUIDefaultPosY()); }

ve::Vec2 GameLayer::ContainerPoint(const ve::Vec2& p) const { return layout().containerPoint(p); }

ve::Sprite* GameLayer::getContainer() {
    if (!container_) {
        const ContainerLayout l = layout();
        container_ = plainBox(l.container());
        container_->setColor(ve::Color3B::white());
        // Not meant to be seen: the container is a measure, and GameScene takes its shake, slide
        // and button sizes from it.
        container_->setOpacity(0);
        container_->setAnchorPoint({0.5f, 0.5f});
        container_->setPosition(l.fromCentre(0, 0));
        addChild(container_.get(), kContainerZ);
    }
    return container_.get();
}

SPButton* GameLayer::getBackButton() {
    if (!backButton_) {
        const ContainerLayout l = layout();
        backButton_ = addReportingButton(kBackPicture, &onBack, this, kHeaderRowZ);
        backButton_->setTouchAreaScale(kBackTouchArea);
        l.fitWidth(backButton_.get(), kBackWidth);
        backButton_->getContentSprite()->setColor(kBackTint);
        // The bounding box includes the scale set by fitWidth, so this has to follow it. With cw =
        // 1000 the button is 150 wide and its centre lands 20 + 75 = 95 from the container's left
        // edge.
        const float halfWidth = 0.5f * backButton_->getBoundingBox().size.width;
        backButton_->setPosition(l.fromLeft(kBackMargin) + halfWidth, l.headerRow());
    }
    return backButton_.get();
}

ve::Label* GameLayer::getTitleLabel() {
    if (!titleLabel_) {
        const ContainerLayout l = layout();
        titleLabel_ = screen_parts::label("TITLE X", screen_parts::kBoldFont, kTitleHeight * getContentSize().height);
        titleLabel_->setAnchorPoint(kTitleAnchor);
        titleLabel_->setPosition(l.fromHeader(0));
        addChild(titleLabel_.get(), kHeaderRowZ);
    }
    return titleLabel_.get();
}

ve::Sprite* GameLayer::getBg() {
    if (!bg_) {
        const ve::Size size = getContentSize();
        bg_ = plainBox(size);
        bg_->setPosition(0.5f * size.width, 0.5f * size.height);
        addChild(bg_.get(), kBgZ);
    }
    return bg_.get();
}

ve::Sprite* GameLayer::getHeader() {
    if (!header_) {
        const ve::Size size = getContentSize();
        header_ = plainBox(ve::Size(size.width, kHeaderBandHeight * size.height));
        header_->setColor(kHeaderBandColour);
        // Hung by the middle of its top edge: on a layer 2000 high the band covers y 1800 to 2000.
        header_->setAnchorPoint({0.5f, 1});
        header_->setPosition(0.5f * size.width, size.height);
        addChild(header_.get(), kHeaderBandZ);
    }
    return header_.get();
}
