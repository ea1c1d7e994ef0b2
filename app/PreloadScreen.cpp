/*
 * Builds the start-up picture from a full-size backdrop, an undrawn panel of SpaceDirector's
 * aspect size and the titles placed on that panel. The touch listener is tied to the layer's place
 * in the scene graph, and everything is laid out once in init, so a later size change does not
 * move it.
 */
#include "app/PreloadScreen.h"

#include "app/SpaceDirector.h"
#include "engine/base/Director.h"
#include "engine/scene/Sprite.h"

namespace {

struct Title {
    const char* picture;
    ve::Vec2 place;  // fractions of the panel
};
constexpr Title kTitles[] = {
    {"splash_plumbart/splash_plumbart_title.png", {0.5f, 0.6f}},
    {"splash_plumbart/splash_quarne_title.png", {0.5f, 0.4f}},
};
constexpr float kTitleWidth = 0.65f;  // of the panel's width

// Gives an untextured sprite an explicit rectangle, which makes a plain block of one colour.
ve::Sprite* plainSprite(const ve::Size& size, ve::Color3B colour) {
    ve::Sprite* s = ve::Sprite::create();
    s->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    s->setColor(colour);
    return s;
}

} // namespace

PreloadScreen* PreloadScreen::create() { return ve::createObject<PreloadScreen>(); }

bool PreloadScreen::init() {
    if (!ve::Layer::init()) return false;

    auto* listener = ve::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](ve::Touch*) { return true; };
    ve::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    const ve::Size size = getContentSize();
    const ve::Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    ve::Sprite* backdrop = plainSprite(size, kBackdropColour);
    backdrop->setPosition(centre);
    addChild(backdrop);

    const ve::Size panelSize = SpaceDirector::getFHDAspectSize();
    ve::Sprite* panel = plainSprite(panelSize, ve::Color3B::red());
    // The panel's own red stays undrawn; it serves as the coordinate frame for the titles.
    panel->setOpacity(0);
    panel->setPosition(centre);
    for (const Title& t : kTitles) {
        ve::Sprite* title = ve::Sprite::create(t.picture);
        if (!title) continue;  // the miss is logged by the texture cache
        float width = title->getContentSize().width;
        // A picture of zero width keeps its scale, which avoids a division by zero. On a panel
        // 1000 wide, a picture 1300 wide is scaled by 650 / 1300 = 0.5.
        if (width > 0) title->setScale(kTitleWidth * panelSize.width / width);
        title->setPosition(t.place.x * panelSize.width, t.place.y * panelSize.height);
        panel->addChild(title);
    }
    addChild(panel);
    return true;
}
