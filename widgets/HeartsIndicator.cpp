/*
 * Draws hit points as a row of hearts, each a dark picture with two coloured halves laid over it.
 * prepare() comes first: it builds the sprites that the other calls work on, and they do nothing
 * visible before it. A new count shows or loses halves by index, while showing or hiding the
 * indicator fades hearts and halves alike. The two kinds of fade carry different tags on the same
 * sprites, so one can be stopped without the other.
 */
#include "widgets/HeartsIndicator.h"

#include "engine/actions/Actions.h"

namespace {

constexpr const char* kHeartPicture = "full_heart.png";
constexpr const char* kHalfPicture = "half_heart.png";
constexpr ve::Color3B kEmptyColor{60, 60, 60};
constexpr ve::Color3B kHalfColor{234, 57, 87};
constexpr float kGap = 0.2f;  // in heart heights
constexpr float kLostHalfSeconds = 0.35f;
constexpr float kLostHalfRate = 2.2f;
constexpr float kShowSeconds = 0.15f;
constexpr float kHideSeconds = 0.2f;

// The picture scaled uniformly to `height`; a plain box of the picture's
// usual proportion when the picture is missing (the miss is logged once).
ve::Sprite* scaled_picture(const char* file, float height, float fallback_aspect) {
    ve::Sprite* sprite = ve::Sprite::create(file);
    if (!sprite) {
        sprite = ve::Sprite::create();
        sprite->setTextureRect(ve::Rect(0, 0, height * fallback_aspect, height));
    }
    const float own = sprite->getContentSize().height;
    // A picture of no height is left unscaled, which avoids a division by zero. One 50 high asked
    // for at 20 gets scale 0.4.
    if (own > 0) sprite->setScale(height / own);
    return sprite;
}

float shown_width(const ve::Sprite* sprite) { return sprite->getContentSize().width * sprite->getScaleX(); }

} // namespace

HeartsIndicator* HeartsIndicator::create() { return ve::createObject<HeartsIndicator>(); }

void HeartsIndicator::prepare(float height, int hp) {
    for (ve::Sprite* sprite : hearts_) sprite->removeFromParent();
    for (ve::Sprite* sprite : halves_) sprite->removeFromParent();
    hearts_.clear();
    halves_.clear();

    // Integer division: hp 5 gives 2 hearts and 4 halves. Zero or less gives an empty row of width
    // 0.
    const int count = hp > 0 ? hp / 2 : 0;
    const float mid_y = height * 0.5f;
    float x = 0;
    for (int i = 0; i < count; ++i) {
        // x is the left edge of the heart being placed. At height 10 with hearts 11 wide, they
        // start at 0 and 13 and the row ends at 24.
        if (i > 0) x += kGap * height;
        ve::Sprite* heart = scaled_picture(kHeartPicture, height, 1.1f);
        const float width = shown_width(heart);
        heart->setColor(kEmptyColor);
        heart->setPosition(x + width * 0.5f, mid_y);
        addChild(heart);
        hearts_.push_back(heart);

        // The half picture is a right half; mirrored it covers the left.
        ve::Sprite* left = scaled_picture(kHalfPicture, height, 0.55f);
        left->setFlippedX(true);
        left->setAnchorPoint(ve::Vec2(0, 0.5f));
        left->setPosition(x, mid_y);
        ve::Sprite* right = scaled_picture(kHalfPicture, height, 0.55f);
        right->setAnchorPoint(ve::Vec2(1, 0.5f));
        right->setPosition(x + width, mid_y);
        // Left goes in before right, so halves 2i and 2i + 1 belong to heart i; show_half relies
        // on that when it divides by 2.
        for (ve::Sprite* half : {left, right}) {
            half->setColor(kHalfColor);
            addChild(half, 1);
            halves_.push_back(half);
        }
        x += width;
    }
    setContentSize(ve::Size(x, height));
    set_current_hp(0, false);
}

void HeartsIndicator::set_current_hp(int count, bool animated) {
    current_hp_ = count;
    for (std::size_t i = 0; i < halves_.size(); ++i) {
        // The sign is tested first because a negative count cast to size_t would be huge and show
        // every half.
        if (count > 0 && i < std::size_t(count))
            show_half(i);
        else
            lose_half(i, animated);
    }
}

void HeartsIndicator::show_half(std::size_t index) {
    ve::Sprite* half = halves_[index];
    // Must be read before the next two calls, which wipe out both signs of a half on its way out.
    const bool was_going = !half->isVisible() || half->getActionByTag(kLostHalfTag);
    half->stopActionByTag(kLostHalfTag);
    half->setVisible(true);
    // A half coming back takes the opacity the hearts show now, not what its
    // interrupted fade-out left.
    if (was_going) half->setOpacity(hearts_[index / 2]->getOpacity());
}

void HeartsIndicator::lose_half(std::size_t index, bool animated) {
    ve::Sprite* half = halves_[index];
    if (!animated) {
        half->stopActionByTag(kLostHalfTag);
        half->setVisible(false);
        return;
    }
    // A half already hidden or fading is left alone, so a second loss does not restart its fade.
    if (!half->isVisible() || half->getActionByTag(kLostHalfTag)) return;
    auto* fade = ve::EaseInOut::create(ve::FadeTo::create(kLostHalfSeconds, 0), kLostHalfRate);
    // Hidden at the end as well as transparent, since isVisible() is how later calls tell that the
    // half is gone.
    auto* gone = ve::CallFunc::create([half] { half->setVisible(false); });
    ve::Action* sequence = ve::Sequence::create({fade, gone});
    sequence->setTag(kLostHalfTag);
    half->runAction(sequence);
}

void HeartsIndicator::show_indicator(bool animated) { fade_all(255, kShowSeconds, animated); }

void HeartsIndicator::hide_indicator(bool animated) { fade_all(0, kHideSeconds, animated); }

void HeartsIndicator::fade_all(uint8_t opacity, float seconds, bool animated) {
    auto apply = [&](ve::Sprite* sprite) {
        // Stops just an earlier show or hide; a lost half goes on with its own fade-out.
        sprite->stopActionByTag(kFadeTag);
        if (!animated) {
            sprite->setOpacity(opacity);
            return;
        }
        ve::Action* fade = ve::FadeTo::create(seconds, opacity);
        fade->setTag(kFadeTag);
        sprite->runAction(fade);
    };
    for (ve::Sprite* heart : hearts_) apply(heart);
    for (ve::Sprite* half : halves_) apply(half);
}
