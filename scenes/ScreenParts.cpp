/*
 * Wraps the engine's factories so that a failed load still gives a node: when one answers null, an
 * empty node takes its place and callers can go on without a null check. barFill() draws its fill
 * from picture(), so it inherits that fallback.
 */
#include "scenes/ScreenParts.h"

#include "engine/render/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "widgets/SPButton.h"

namespace screen_parts {

ve::Sprite* picture(const std::string& file) {
    if (ve::Sprite* sprite = ve::Sprite::create(file)) return sprite;
    return ve::Sprite::create();
}

SPButton* pictureButton(const std::string& file) {
    if (SPButton* button = SPButton::createWithImage(file)) return button;
    // Inactive too: a box of no size still contains its own point.
    SPButton* empty = SPButton::createWithSize(ve::Size());
    empty->setActive(false);
    return empty;
}

ve::ProgressTimer* barFill(const std::string& file, const ve::Color3B& tint, const ve::Vec2& from,
                           const ve::Vec2& axes) {
    ve::Sprite* source = picture(file);
    source->setColor(tint);
    ve::ProgressTimer* fill = ve::ProgressTimer::create(source);
    fill->setType(ve::ProgressTimer::Type::Bar);
    fill->setMidpoint(from);
    fill->setBarChangeRate(axes);
    fill->setPercentage(0);
    return fill;
}

ve::Label* label(const std::string& text, const char* font, float points, const ve::Color3B& colour) {
    ve::Label* made = ve::Label::createWithTTF(text, font, points);
    // The fallback label is empty: it takes the colour but not `text`, so a line whose font fails
    // to load shows nothing.
    if (!made) made = ve::Label::create();
    made->setColor(colour);
    return made;
}

} // namespace screen_parts
