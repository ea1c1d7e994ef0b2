/*
 * Keeps a cell's title label and select background centred and plays its appear, move and delete
 * animations. The getters make a missing child and hand it to the matching setter, so both made
 * and supplied children go through replaceChild. A child is placed by the cell's size at that
 * moment; updateContent fits it again after the size has changed.
 */
#include "widgets/SPCollectionViewCell.h"

#include "engine/actions/Actions.h"
#include "engine/render/Label.h"

namespace {

constexpr float kTitleFontSize = 100;
constexpr float kAppearTime = 0.55f, kAppearPeriod = 1.0f;
constexpr float kMoveTime = 0.7f, kMovePeriod = 1.4f;
constexpr float kDeleteTime = 0.25f, kDeleteRate = 1.5f;

// In the cell's own coordinates: a 200 by 80 cell gives (100, 40).
ve::Vec2 centreOf(const ve::Size& size) { return {size.width * 0.5f, size.height * 0.5f}; }

// `next` (may be null) takes the place of the child `held`, at `at`.
template <class T>
void replaceChild(ve::Node* parent, ve::RefPtr<T>& held, T* next, ve::Vec2 at) {
    if (held == next) return;
    if (held) held->removeFromParent();
    held = next;
    if (!next) return;
    next->setPosition(at);
    if (!next->getParent()) parent->addChild(next);
}

} // namespace

SPCollectionViewCell* SPCollectionViewCell::create() { return ve::createObject<SPCollectionViewCell>(); }

SPCollectionViewCell* SPCollectionViewCell::create(const std::string& reuseIdentifier) {
    SPCollectionViewCell* cell = create();
    if (cell) cell->setReuseIdentifier(reuseIdentifier);
    return cell;
}

SPCollectionViewCell::~SPCollectionViewCell() = default;

void SPCollectionViewCell::updateContent() {
    setOpacity(0);
    const ve::Vec2 centre = centreOf(getContentSize());
    // Tests the members instead of calling the getters, so that a cell without a title or
    // background does not get one made here.
    if (titleLabel_) titleLabel_->setPosition(centre);
    if (selectBackground_) {
        selectBackground_->setTextureRect(ve::Rect(ve::Vec2::zero(), getContentSize()));
        selectBackground_->setPosition(centre);
    }
}

ve::Label* SPCollectionViewCell::getTitleLabel() {
    if (!titleLabel_) {
        ve::Label* label = ve::Label::createWithSystemFont("", "", kTitleFontSize);
        label->setAnchorPoint({0.5f, 0.5f});
        setTitleLabel(label);
    }
    return titleLabel_.get();
}

void SPCollectionViewCell::setTitleLabel(ve::Label* label) {
    replaceChild(this, titleLabel_, label, centreOf(getContentSize()));
}

ve::Sprite* SPCollectionViewCell::getSelectBackground() {
    if (!selectBackground_) {
        ve::Sprite* background = ve::Sprite::create();
        background->setTextureRect(ve::Rect(ve::Vec2::zero(), getContentSize()));
        // Fully transparent at first, so asking for the background does not change how the cell
        // looks.
        background->setOpacity(0);
        setSelectBackground(background);
    }
    return selectBackground_.get();
}

void SPCollectionViewCell::setSelectBackground(ve::Sprite* background) {
    replaceChild(this, selectBackground_, background, centreOf(getContentSize()));
}

void SPCollectionViewCell::runWithCompletion(ve::FiniteTimeAction* action, std::function<void()> done) {
    // The sequence calls `done` after the action has finished; an empty one gets no call step.
    if (done)
        runAction(ve::Sequence::create({action, ve::CallFunc::create(std::move(done))}));
    else
        runAction(action);
}

void SPCollectionViewCell::animationAppearCell(std::function<void()> done) {
    // ScaleTo starts from the current scale: a cell already at 1 would have nothing to grow.
    setScale(0);
    runWithCompletion(ve::EaseElasticOut::create(ve::ScaleTo::create(kAppearTime, 1.0f), kAppearPeriod),
                      std::move(done));
}

void SPCollectionViewCell::animateMoveCell(const ve::Vec2& position, std::function<void()> done) {
    runWithCompletion(ve::EaseElasticInOut::create(ve::MoveTo::create(kMoveTime, position), kMovePeriod),
                      std::move(done));
}

void SPCollectionViewCell::animateDeleteCell(std::function<void()> done) {
    // Shrinks the cell but leaves it in its parent; taking it out is up to the caller, for
    // instance in `done`.
    runWithCompletion(ve::EaseIn::create(ve::ScaleTo::create(kDeleteTime, 0.0f), kDeleteRate), std::move(done));
}
