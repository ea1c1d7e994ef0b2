/*
 * Builds one scene from generated textures and a label, then hands it to the director. Sizes and
 * positions are shares of the window, so the layout scales with it. Touches move the ball and the
 * back key recolours the title, through two listeners tied to the scene; the spinner turns by its
 * own scheduled step. The listeners and the step are set up before the scene is run.
 */
#include "desktop/DemoApplication.h"

#include <cmath>
#include <vector>

#include "engine/base/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace velvo {

namespace {

// A filled disc of `size` pixels, soft edge, straight alpha.
ve::Texture2D* makeDisc(int size, ve::Color3B color) {
    std::vector<uint8_t> rgba(std::size_t(size) * size * 4);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distances are taken from pixel centres, hence the halves. Alpha falls from full to
            // none over the last pixel of the radius: with size 64 (r = 32), pixel (63, 32) is
            // about 31.5 away and gets 126, while the corner at 44.5 is clamped to 0.
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            uint8_t* p = &rgba[(std::size_t(y) * size + x) * 4];
            p[0] = color.r, p[1] = color.g, p[2] = color.b;
            p[3] = uint8_t(255 * ve::clampf(r - d, 0, 1));
        }
    return ve::Texture2D::createWithPixels(size, size, std::move(rgba), false);
}

ve::Texture2D* makeSolid(ve::Color3B color) {
    std::vector<uint8_t> rgba(4 * 4 * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = color.r, rgba[i + 1] = color.g, rgba[i + 2] = color.b, rgba[i + 3] = 255;
    return ve::Texture2D::createWithPixels(4, 4, std::move(rgba), false);
}

} // namespace

bool DemoApplication::applicationDidFinishLaunching() {
    ve::Director* director = ve::Director::getInstance();
    director->setClearColor({24, 28, 38, 255});
    const ve::Size win = director->getWinSize();
    ve::Scene* scene = ve::Scene::create();

    ve::Sprite* stairs = ve::Sprite::createWithTexture(makeSolid({230, 80, 140}));
    // The texture is 4 pixels on a side, so dividing by 4 turns a wanted size into a scale: in a
    // window 450 wide, 270 / 4 = 67.5. Changing makeSolid's size means changing these divisors
    // too.
    stairs->setScaleX(win.width * 0.6f / 4);
    stairs->setScaleY(win.height * 0.05f / 4);
    stairs->setPosition(win.width * 0.5f, win.height * 0.3f);
    stairs->setRotation(-8);
    scene->addChild(stairs);

    ve::Sprite* ball = ve::Sprite::createWithTexture(makeDisc(64, {250, 210, 70}));
    ball->setPosition(win.width * 0.5f, win.height * 0.5f);
    scene->addChild(ball, 2);

    ve::Sprite* spinner = ve::Sprite::createWithTexture(makeSolid({70, 180, 240}));
    spinner->setScale(win.width * 0.12f / 4);
    spinner->setPosition(win.width * 0.5f, win.height * 0.7f);
    spinner->setOpacity(200);
    scene->addChild(spinner, 1);
    // Scaling by dt keeps the turning speed the same whatever the length of a frame.
    spinner->schedule([spinner](float dt) { spinner->setRotation(spinner->getRotation() + 90 * dt); }, 0, "spin");

    ve::Label* title = ve::Label::createWithTTF("VELVO\ntap to move the ball", "fonts/Triomphe-Bold-autoinstr.ttf",
                                                win.height * 0.03f, ve::Size(), ve::TextHAlignment::Center);
    title->setPosition(win.width * 0.5f, win.height * 0.88f);
    scene->addChild(title, 3);

    auto* touch = ve::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [ball](ve::Touch* t) {
        ball->setPosition(t->getLocation());
        return true;
    };
    touch->onTouchMoved = [ball](ve::Touch* t) { ball->setPosition(t->getLocation()); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);

    auto* keys = ve::EventListenerKeyboard::create();
    keys->onKeyReleased = [title](ve::KeyCode key) {
        // The title's green value is the toggle's only state: 255 changes to the red with green
        // 120, and the next release puts the default colour back.
        if (key == ve::KeyCode::Back) title->setTextColor(title->getTextColor().g == 255 ? ve::Color4B(240, 120, 120, 255) : ve::Color4B());
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);

    director->runWithScene(scene);
    return true;
}

} // namespace velvo
