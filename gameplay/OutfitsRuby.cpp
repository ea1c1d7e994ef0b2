/*
 * Moves a mirrored pair of locker sprites in and out beside the player and dresses them by page
 * number. prepare() has to come first, since the sprites are null before it. A page change takes
 * two steps: setRuby() records the page in requested_ and changes the pictures, then
 * animate_show() compares it with shown_ and picks an animated entry or standing at once. Entry,
 * exit and shake share one action tag, so a new move replaces the one still running.
 */
#include "gameplay/OutfitsRuby.h"

#include <algorithm>
#include <cstring>

#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"

namespace {

struct LockerRow {
    int page;
    const char* picture;
};
// Page 2 has no row, so it has no lockers. Pages 0 and 1 share a picture, as do 3 and 4, so going
// from one to the other skips the entry animation.
constexpr LockerRow kLockers[] = {
    {0, "outfits_shop/lockers.png"},          {1, "outfits_shop/lockers.png"},
    {3, "outfits_shop/locker_golden.png"},    {4, "outfits_shop/locker_golden.png"},
    {5, "outfits_shop/locker_army.png"},      {6, "outfits_shop/locker_scrached.png"},
    {7, "outfits_shop/locker_unknown.png"},   {999, "outfits_shop/locker_cyberpunk.png"},
};

// Shares of the display's width.
constexpr float kLockerWidth = 0.235f, kLockerWidthArriving = 0.18f;
// Outer edges of the lockers: for a width of 1000 the left one covers 80 to 315 and the right one
// 685 to 920.
constexpr float kLeftX = 0.08f, kRightX = 0.92f;
constexpr float kShakeLeftX = 0.06f, kShakeRightX = 0.94f;

constexpr float kArriveSeconds = 0.3f, kArriveRate = 2.3f;
constexpr float kLeaveSeconds = 0.3f, kLeaveRate = 2.2f;
constexpr float kShakeOut = 0.025f, kShakeOutRate = 2.2f, kShakeBack = 0.35f, kShakePeriod = 0.3f;
constexpr float kSoundDelay = 0.3f;
constexpr const char* kSound = "ev_outfits_lockers";

float scaleForWidth(const ve::Sprite* locker, float points) {
    const float own = locker->getContentSize().width;
    return own > 0 ? points / own : locker->getScale();
}

float shownWidth(const ve::Sprite* locker) { return locker->getBoundingBox().size.width; }

} // namespace

OutfitsRuby* OutfitsRuby::create(const ve::Size& size) {
    OutfitsRuby* ruby = ve::createObject<OutfitsRuby>();
    if (ruby) ruby->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    return ruby;
}

void OutfitsRuby::prepare() {
    if (left_) return;
    left_ = ve::Sprite::create();
    right_ = ve::Sprite::create();
    left_->setAnchorPoint({0, 0});
    right_->setAnchorPoint({1, 0});
    left_->setPosition(-width(), 0);
    right_->setPosition(2 * width(), 0);
    addChild(left_);
    addChild(right_);
}

const char* OutfitsRuby::pictureOf(int page) {
    for (const LockerRow& row : kLockers)
        if (row.page == page) return row.picture;
    return nullptr;
}

void OutfitsRuby::setRuby(int page, bool, bool) {
    if (page == requested_ || !left_) return;
    left_->stopAllActions();
    right_->stopAllActions();
    // Recorded before the picture is checked, so a page without lockers still counts as requested
    // while the old pictures stay on.
    requested_ = page;
    const char* picture = pictureOf(page);
    if (!picture) return;
    for (ve::Sprite* locker : {left_, right_}) {
        // The scale comes after the texture because it is worked out from the new picture's own
        // width.
        locker->setTexture(picture);
        locker->setScale(scaleForWidth(locker, kLockerWidth * width()));
    }
    left_->setPositionX(kLeftX * width());
    right_->setPositionX(kRightX * width());
}

// Also clears what a stopped entry leaves behind: part-way opacity, a smaller scale and an x short
// of its place.
void OutfitsRuby::standInPlace() {
    for (ve::Sprite* locker : {left_, right_}) {
        locker->stopActionByTag(kMoveTag);
        locker->setOpacity(255);
        locker->setScale(scaleForWidth(locker, kLockerWidth * width()));
    }
    left_->setPosition(kLeftX * width(), 0);
    right_->setPosition(kRightX * width(), 0);
}

void OutfitsRuby::animate_show(bool animated) {
    if (!left_ || requested_ == shown_) return;
    // Read before shown_ is overwritten. On the first show shown_ is -1, which has no picture, so
    // the two cannot count as the same.
    const char* before = pictureOf(shown_);
    const char* after = pictureOf(requested_);
    const bool samePicture = before && after && std::strcmp(before, after) == 0;
    shown_ = requested_;
    if (!after) return;
    if (!animated || samePicture) {
        standInPlace();
        return;
    }
    SoundDirector::playSound(kSound);
    const float w = width();
    struct Way {
        ve::Sprite* locker;
        float from, to;
    };
    // The start is measured at full size, before the shrink below: for a width of 1000 the left
    // locker runs from x -235 to 80 while its width grows from 180 to 235.
    const Way ways[] = {{left_, -shownWidth(left_), kLeftX * w}, {right_, w + shownWidth(right_), kRightX * w}};
    for (const Way& way : ways) {
        way.locker->stopActionByTag(kMoveTag);
        way.locker->setPosition(way.from, 0);
        way.locker->setOpacity(0);
        way.locker->setScale(scaleForWidth(way.locker, kLockerWidthArriving * w));
        auto* arrive = ve::EaseInOut::create(
            ve::Spawn::create({ve::MoveTo::create(kArriveSeconds, ve::Vec2(way.to, 0)),
                               ve::FadeTo::create(kArriveSeconds, 255),
                               ve::ScaleTo::create(kArriveSeconds, scaleForWidth(way.locker, kLockerWidth * w))}),
            kArriveRate);
        arrive->setTag(kMoveTag);
        way.locker->runAction(arrive);
    }
}

void OutfitsRuby::animate_hide(bool animated, std::function<void()> done) {
    if (!left_) {
        if (done) done();
        return;
    }
    const float w = width();
    // Lockers without their picture yet wait a display's width away, as prepared.
    const float leftOut = -std::max(shownWidth(left_), w), rightOut = w + std::max(shownWidth(right_), w);
    left_->stopActionByTag(kMoveTag);
    right_->stopActionByTag(kMoveTag);
    if (!animated) {
        left_->setPositionX(leftOut);
        right_->setPositionX(rightOut);
        if (done) done();
        return;
    }
    auto* leaveLeft = ve::EaseInOut::create(ve::MoveTo::create(kLeaveSeconds, ve::Vec2(leftOut, 0)), kLeaveRate);
    leaveLeft->setTag(kMoveTag);
    left_->runAction(leaveLeft);
    // done hangs on the right locker alone, as both leave in the same time; if this sequence is
    // stopped early, done is not called.
    auto* leaveRight = ve::Sequence::create({
        ve::EaseInOut::create(ve::MoveTo::create(kLeaveSeconds, ve::Vec2(rightOut, 0)), kLeaveRate),
        ve::CallFunc::create(std::move(done)),
    });
    leaveRight->setTag(kMoveTag);
    right_->runAction(leaveRight);
}

void OutfitsRuby::shake_rubys() {
    if (!left_) return;
    const float w = width();
    // Push and rest positions: for a width of 1000 the left locker goes to 60 and back to 80, the
    // right one to 940 and back to 920.
    const std::pair<ve::Sprite*, std::pair<float, float>> moves[] = {{left_, {kShakeLeftX * w, kLeftX * w}},
                                                                     {right_, {kShakeRightX * w, kRightX * w}}};
    for (const auto& [locker, xs] : moves) {
        locker->stopActionByTag(kMoveTag);
        auto* shake = ve::Sequence::create({
            ve::EaseInOut::create(ve::MoveTo::create(kShakeOut, ve::Vec2(xs.first, 0)), kShakeOutRate),
            ve::EaseElasticOut::create(ve::MoveTo::create(kShakeBack, ve::Vec2(xs.second, 0)), kShakePeriod),
        });
        shake->setTag(kMoveTag);
        locker->runAction(shake);
    }
}

void OutfitsRuby::playRubySwitchSound(bool delayed) {
    if (!delayed) {
        SoundDirector::playSound(kSound);
        return;
    }
    // Runs on this node without a tag, so stopping the lockers' actions does not silence it.
    runAction(ve::Sequence::create(
        {ve::DelayTime::create(kSoundDelay), ve::CallFunc::create([] { SoundDirector::playSound(kSound); })}));
}
