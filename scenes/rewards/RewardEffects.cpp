/*
 * Builds small trees of actions and starts them at once on the nodes of a caller, keeping no state
 * between calls. The pulse and the burst work on a node that is passed in, while the sparks are
 * new sprites that join the given parent and leave it when their flight ends.
 */
#include "scenes/rewards/RewardEffects.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"
#include "scenes/ScreenParts.h"

namespace reward_effects {

namespace {
constexpr float kPulseRate = 2;
constexpr float kBurstStart = 0.75f, kBurstGrowSeconds = 0.25f, kBurstFadeSeconds = 0.75f;
constexpr float kSparkRate = 2.2f;
constexpr float kPi = 3.14159265f;
} // namespace

ve::Action* pulse(ve::Node* node, float rest, float factor, float seconds, int tag) {
    ve::Action* beat = ve::RepeatForever::create(ve::EaseInOut::create(
        ve::Sequence::create({ve::ScaleTo::create(seconds, factor * rest), ve::ScaleTo::create(seconds, rest)}),
        kPulseRate));
    if (tag != -1) beat->setTag(tag);
    node->runAction(beat);
    return beat;
}

// Stopping the running actions first lets a burst restart cleanly: an older fade would otherwise
// keep lowering the opacity just set to 255. It also ends whatever else the caller was running on
// the glow.
void burst(ve::Sprite* glow, float scale) {
    glow->stopAllActions();
    glow->setVisible(true);
    glow->setOpacity(255);
    glow->setScale(kBurstStart * scale);
    glow->runAction(ve::Spawn::create({ve::EaseSineOut::create(ve::ScaleTo::create(kBurstGrowSeconds, scale)),
                                       ve::FadeTo::create(kBurstFadeSeconds, 0)}));
}

void sparks(ve::Node* parent, ve::Vec2 centre, const Sparks& how) {
    for (int i = 0; i < how.count; ++i) {
        const float theta = float(i) * how.degreesApart * kPi / 180.0f;
        // Drawn in this order: distance, size, opacity, flight time.
        const float distance = how.distance * (0.985f + 0.015f * ve::Random::real01());
        // Size is a factor from 0.5 to 1 on the wanted width, not a number of points.
        const float size = 0.5f + 0.5f * ve::Random::real01();
        const int opacity = ve::Random::intRange(150, 255);
        const float t = 0.5f + 0.25f * ve::Random::real01();

        ve::Sprite* spark = screen_parts::picture("circle_0.png");
        const float own = spark->getContentSize().width;
        spark->setPosition(centre);
        // Turns a width in points into a scale: width 20, a picture 40 wide and size 0.75 give
        // 0.375. A picture without width gets scale 0 instead of a division by zero.
        spark->setScale((own > 0 ? how.width / own : 0) * size);
        spark->setOpacity(uint8_t(opacity));
        // Sine goes to x and cosine to y, so angle 0 points straight up and 90 degrees points
        // right.
        const ve::Vec2 target = centre + ve::Vec2(distance * std::sin(theta), distance * std::cos(theta));
        auto* fly = ve::EaseSineOut::create(ve::EaseOut::create(ve::MoveTo::create(t, target), kSparkRate));
        // Both halves add up to t, so the spark turns fully transparent just as the flight ends;
        // for t = 0.6 it waits 0.3 s and fades for 0.3 s. The removal follows the spawn and so
        // cuts off neither.
        auto* fade = ve::Sequence::create({ve::DelayTime::create(0.5f * t), ve::FadeTo::create(0.5f * t, 0)});
        spark->runAction(ve::Sequence::create({ve::Spawn::create({fly, fade}), ve::RemoveSelf::create()}));
        parent->addChild(spark, how.z);
    }
}

} // namespace reward_effects
