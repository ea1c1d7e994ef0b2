/*
 * Hangs a shop lamp made of four child sprites, whose look, sound and way of lighting come from a
 * table keyed by page. prepare() builds the children and setPlaces() gives the two positions;
 * after that setLamp() dresses the lamp, and animate_show() and animate_hide() move the whole
 * node. An animated show keeps the beam hidden until the lamp has arrived, then lights it. A new
 * move, switch sound or beam pattern first stops the earlier one of its kind.
 */
#include "gameplay/ShopLamp.h"

#include <string>

#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"

namespace {

// How a page's beam comes on.
enum class TurnOn { Fade, Space, Flicker, Blink };

struct LampStyle {
    int page;
    const char* style;
    const char* sound;
    ve::Color3B beam;
    ve::Color3B lamp;
    bool cord;
    TurnOn turnOn;
};

const ve::Color3B kWhite(255, 255, 255);
const ve::Color3B kWarmBeam(255, 241, 178), kDarkLamp(70, 70, 70), kGoldBeam(249, 221, 89);

// Pages 0 and 2 use the same pictures but differ in tint, sound and the way the beam comes on.
const LampStyle kStyles[] = {
    {0, "default", "lamps/ev_shop_open_1", kWarmBeam, kDarkLamp, true, TurnOn::Fade},
    {1, "blacklist", "lamps/ev_lamp_fluorescent", kWhite, kWhite, false, TurnOn::Flicker},
    {2, "default", "lamps/ev_lamp_fluorescent", kWhite, kWhite, true, TurnOn::Flicker},
    {3, "space", "lamps/ev_lamp_space", kWhite, kWhite, false, TurnOn::Space},
    {4, "apocalypse", "lamps/ev_lamp_apocal", kWhite, kWhite, false, TurnOn::Blink},
    {5, "daily", "lamps/ev_lamp_daily", kWhite, kWhite, false, TurnOn::Fade},
    {6, "epic", "lamps/ev_lamp_epic", kGoldBeam, kWhite, false, TurnOn::Fade},
    {7, "explosive", "lamps/ev_lamp_explosive", kGoldBeam, kWhite, false, TurnOn::Fade},
    {999, "coming_soon", "lamps/ev_lamp_assasins", kWhite, kWhite, false, TurnOn::Fade},
};

const LampStyle& styleOf(int page) {
    for (const LampStyle& style : kStyles)
        if (style.page == page) return style;
    // An unknown page gets the first row, so page 0 has to stay at the top of the table.
    return kStyles[0];
}

// Shares of the node (w × h): the lamp hangs at the top, the beam falls from
// under it to the bottom edge, the light lies on the bottom edge.
constexpr float kLampWidth = 0.26f, kBeamWidth = 0.6f, kLightWidth = 0.2f;
constexpr float kBeamUnderLamp = 0.6f;  // of the lamp's height, from its top
constexpr float kCordWidth = 0.0075f, kCordLength = 2.0f;
const ve::Color3B kCordColour(40, 40, 40);

constexpr float kSoundDelay = 0.45f;
// When a delayed setLamp() and an animated show are called together, the sound comes at 0.45 s and
// the beam's pattern starts at 0.275 + 0.5 = 0.775 s.
constexpr float kShowWait = 0.275f, kMoveSeconds = 0.5f, kMovePeriod = 1.5f;

ve::Sprite* addPart(ve::Node* parent, int z) {
    ve::Sprite* part = ve::Sprite::create();
    parent->addChild(part, z);
    return part;
}

float widthOf(const ve::Sprite* sprite) { return sprite->getContentSize().width; }

// The wait comes first, then the fades one after another, each from the opacity the last one left;
// Flicker adds up to 0.15 + 4 × 0.05 + 0.1 = 0.45 s.
ve::ActionInterval* fadeSteps(std::initializer_list<std::pair<float, uint8_t>> steps, float wait) {
    std::vector<ve::FiniteTimeAction*> all;
    all.push_back(ve::DelayTime::create(wait));
    for (const auto& [seconds, opacity] : steps) all.push_back(ve::FadeTo::create(seconds, opacity));
    return ve::Sequence::create(all);
}

} // namespace

ShopLamp* ShopLamp::create(const ve::Size& size) {
    ShopLamp* lamp = ve::createObject<ShopLamp>();
    if (lamp) lamp->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    return lamp;
}

void ShopLamp::prepare() {
    if (beam_) return;
    // Depth order: lamp in front, beam behind it, cord and light at the back, so the lamp covers
    // the beam's start and the cord's foot.
    beam_ = addPart(this, 1);
    lamp_ = addPart(this, 2);
    cord_ = addPart(this, 0);
    light_ = addPart(this, 0);
    const ve::Size size = getContentSize();
    cord_->setTextureRect(ve::Rect(0, 0, kCordWidth * size.width, kCordLength * size.height));
    cord_->setColor(kCordColour);
    cord_->setAnchorPoint({0.5f, 0});
    light_->setTexture("shop/light.png");
    if (widthOf(light_) > 0) light_->setScale(kLightWidth * size.width / widthOf(light_));
    light_->setPosition(0.5f * size.width, 0);
}

void ShopLamp::setPlaces(ve::Vec2 shown, ve::Vec2 hidden) {
    shown_ = shown;
    hidden_ = hidden;
}

const char* ShopLamp::styleName(int page) { return styleOf(page).style; }
const char* ShopLamp::switchSound(int page) { return styleOf(page).sound; }

void ShopLamp::setLamp(int page, bool animated, bool delayed) {
    if (page == page_ || !beam_) return;
    page_ = page;
    const LampStyle& style = styleOf(page);
    const std::string folder = std::string("shop/lamps/") + style.style + "/";
    beam_->setTexture(folder + "beam.png");
    lamp_->setTexture(folder + "lamp.png");
    beam_->setColor(style.beam);
    lamp_->setColor(style.lamp);
    cord_->setVisible(style.cord);
    layOut();
    if (!animated) return;
    playSwitchSound(delayed);
    // A delayed change leaves the beam to an animated animate_show(), which lights it at the end
    // of its move.
    if (!delayed) turnBeamOn();
}

// Sizes come from the pictures, so this has to follow the texture change. For a node of 400 × 600
// and a lamp picture of 104 × 100, the lamp's scale is 1 and its y 550, the beam hangs from 540
// and the cord's foot is at 590.
void ShopLamp::layOut() {
    const ve::Size size = getContentSize();
    float lampHeight = 0;
    if (widthOf(lamp_) > 0) {
        lamp_->setScale(kLampWidth * size.width / widthOf(lamp_));
        lampHeight = lamp_->getBoundingBox().size.height;
    }
    lamp_->setPosition(0.5f * size.width, size.height - 0.5f * lampHeight);
    const float beamTop = size.height - kBeamUnderLamp * lampHeight;
    beam_->setAnchorPoint({0.5f, 1});
    beam_->setPosition(0.5f * size.width, beamTop);
    const ve::Size beam = beam_->getContentSize();
    if (beam.width > 0 && beam.height > 0) {
        beam_->setScaleX(kBeamWidth * size.width / beam.width);
        beam_->setScaleY(beamTop / beam.height);
    }
    cord_->setPosition(0.5f * size.width, size.height - 0.1f * lampHeight);
}

void ShopLamp::playSwitchSound(bool delayed) {
    // Quick page changes leave just the last sound waiting.
    stopActionByTag(kSwitchSoundTag);
    const std::string sound = switchSound(page_);
    auto* play = ve::Sequence::create({ve::DelayTime::create(delayed ? kSoundDelay : 0),
                                       ve::CallFunc::create([sound] { SoundDirector::playSound(sound); })});
    play->setTag(kSwitchSoundTag);
    runAction(play);
}

void ShopLamp::turnBeamOn() {
    // Needed above all for Blink, which repeats until it is stopped.
    beam_->stopActionByTag(kBeamTag);
    beam_->setOpacity(0);
    lamp_->setOpacity(255);
    ve::Action* on = nullptr;
    switch (styleOf(page_).turnOn) {
    case TurnOn::Blink:
        // One round lasts 0.35 + 0.5 + 0.35 + 0.25 = 1.45 s and plays the sound again each time.
        on = ve::RepeatForever::create(ve::Sequence::create({
            ve::CallFunc::create([] { SoundDirector::playSound("lamps/ev_lamp_apocal"); }),
            ve::FadeTo::create(0.35f, 255),
            ve::DelayTime::create(0.5f),
            ve::FadeTo::create(0.35f, 0),
            ve::DelayTime::create(0.25f),
        }));
        break;
    case TurnOn::Space: on = fadeSteps({{0.25f, 255}, {0.3f, 230}}, 0.15f); break;
    case TurnOn::Flicker:
        on = fadeSteps({{0.05f, 255}, {0.05f, 150}, {0.05f, 255}, {0.05f, 50}, {0.1f, 255}}, 0.15f);
        break;
    case TurnOn::Fade: on = fadeSteps({{0.15f, 255}}, 0.15f); break;
    }
    on->setTag(kBeamTag);
    beam_->runAction(on);
}

void ShopLamp::animate_show(bool animated) {
    stopActionByTag(kMoveTag);
    // An animated hide ends with the node invisible.
    setVisible(true);
    if (!animated) {
        setPosition(shown_);
        return;
    }
    if (beam_) beam_->setVisible(false);
    if (light_) light_->setVisible(false);
    auto* show = ve::Sequence::create({
        ve::DelayTime::create(kShowWait),
        ve::EaseElasticOut::create(ve::MoveTo::create(kMoveSeconds, shown_), kMovePeriod),
        ve::CallFunc::create([this] {
            // Checked when the move ends, as prepare() may not have run; beam_ and light_ are made
            // together, so one check covers both.
            if (!beam_) return;
            beam_->setVisible(true);
            turnBeamOn();
            light_->setVisible(true);
        }),
    });
    show->setTag(kMoveTag);
    runAction(show);
}

void ShopLamp::animate_hide(bool animated, std::function<void()> done) {
    stopActionByTag(kMoveTag);
    if (!animated) {
        setPosition(hidden_);
        if (done) done();
        return;
    }
    // done comes last, once the node is invisible; a show that starts earlier stops this sequence,
    // and done is then not called.
    auto* hide = ve::Sequence::create({
        ve::MoveTo::create(kMoveSeconds, hidden_),
        ve::Hide::create(),
        ve::CallFunc::create(std::move(done)),
    });
    hide->setTag(kMoveTag);
    runAction(hide);
}
