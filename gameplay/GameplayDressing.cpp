// The player's spot dressed while a shop is open: the weapon shop's lamp,
// the outfits screen's lockers with their shade and light, and the put-on
// animation after an outfit purchase.
#include "app/SpaceDirector.h"
#include "combat/Player.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "gameplay/Gameplayb2d.h"
#include "gameplay/OutfitsRuby.h"
#include "gameplay/ShopLamp.h"
#include "gameplay/Stairs.h"

namespace {

// Shares of the container (Wc × Hc).
constexpr float kDressingHeight = 0.3f;   // the lamp's and the lockers' node
constexpr float kLightWidth = 0.2f;
const ve::Color3B kRed(255, 0, 0);

constexpr float kLightsInSeconds = 0.2f, kLightsOutSeconds = 0.15f;
constexpr float kShadeOutSeconds = 0.2f;

constexpr const char* kShadePicture = "outfits_shop/light-dark.png";
constexpr const char* kLightPicture = "shop/light.png";
constexpr const char* kPutOnFolder = "spine/outfit_unlock/";
constexpr const char* kPutOnSkeleton = "outfits_unlock";
constexpr const char* kPutOnSound = "ev_outfit_put_on";

// Treats the position as the middle of the figure: at y 300 with a height of 100 the feet are at
// 250. The lamp, the lockers, the shade and the put-on figure are placed from this line.
float playerFeetY(const Player* player) { return player->getPositionY() - 0.5f * player->getContentSize().height; }

// Switches the whole event dispatcher back on. The put-on animation must end here whether it fails
// to start, completes or is cut off by onExit.
void touchesOn() { ve::Director::getInstance()->getEventDispatcher()->setEnabled(true); }

// Fades `sprite` to `opacity` (tagged), after stopping an earlier fade;
// `then` (may be null) follows.
void fadeDressing(ve::Sprite* sprite, float seconds, uint8_t opacity, ve::FiniteTimeAction* then = nullptr) {
    sprite->stopActionByTag(Gameplayb2d::kDressingFadeTag);
    ve::Action* fade = then ? static_cast<ve::Action*>(ve::Sequence::create({ve::FadeTo::create(seconds, opacity), then}))
                            : ve::FadeTo::create(seconds, opacity);
    // The tag goes on the outermost action, so stopping the fade by tag also cancels the `then`
    // step chained behind it.
    fade->setTag(Gameplayb2d::kDressingFadeTag);
    sprite->runAction(fade);
}

} // namespace

// ---- the weapon shop's lamp ----------------------------------------------------

void Gameplayb2d::add_shop_lamp() {
    // A second call while a lamp hangs does nothing, and without a player there is no place to
    // hang it.
    if (shop_lamp || !player) return;
    const ve::Size wc = area();
    ShopLamp* lamp = ShopLamp::create(ve::Size(wc.width, kDressingHeight * wc.height));
    if (!lamp) return;
    addChild(lamp, kShopLampZ);
    lamp->setOpacity(0);
    lamp->setColor(kRed);
    lamp->prepare();
    // The centre lies half the lamp's height above the feet, so its lower edge meets the floor: in
    // a container 1000 high the lamp is 300 high and its centre 150 above the feet.
    const ve::Vec2 shown(player->getPositionX(), playerFeetY(player.get()) + 0.5f * kDressingHeight * wc.height);
    lamp->setPlaces(shown, ve::Vec2(shown.x, shown.y + getContentSize().height));
    lamp->animate_hide(false, nullptr);
    lamp->animate_show(true);
    shop_lamp = lamp;
}

void Gameplayb2d::remove_shop_lamp() {
    if (!shop_lamp) return;
    ShopLamp* lamp = shop_lamp.get();  // held by the layer until it removes itself
    // The member is cleared before the hiding starts, so add_shop_lamp can build a new lamp at
    // once and refresh_lamp no longer reaches the leaving one.
    shop_lamp.reset();
    lamp->animate_hide(true, [lamp] { lamp->removeFromParent(); });
}

void Gameplayb2d::refresh_lamp(SHOP_PAGE_TYPE page, bool flag) {
    int shown = page;
    // 999 passes through unchanged and any other number outside 0..7 falls back to 0, so 8 and -1
    // both give 0. Page 2 then shares lamp 1.
    if (shown != 999 && (shown < 0 || shown > 7)) shown = 0;
    if (shown == 2) shown = 1;
    if (shop_lamp) shop_lamp->setLamp(shown, true, flag);
}

// ---- the outfits screen's lockers ----------------------------------------------

void Gameplayb2d::add_outfits_ruby() {
    if (!player) return;
    const ve::Size wc = area();
    const ve::Size size = getContentSize();
    const float feet = playerFeetY(player.get());
    const int playerZ = player->getLocalZOrder();
    // The three parts are checked separately, so a repeated call adds just those that are absent.
    if (!outfits_shade) {
        if (ve::Sprite* shade = ve::Sprite::create(kShadePicture)) {
            // The scale must be set before the position, which uses the scaled height. A picture
            // 500 wide in a container 1000 wide gets scale 2; a width of zero would divide by
            // zero.
            if (shade->getContentSize().width > 0) shade->setScale(wc.width / shade->getContentSize().width);
            shade->setPosition(0.5f * size.width, feet + 0.5f * shade->getBoundingBox().size.height);
            shade->setOpacity(0);
            // The shade covers both the player and the lockers: with the player at z 10 the
            // lockers are at 11 and the shade at 12.
            addChild(shade, playerZ + 2);
            outfits_shade = shade;
        }
    }
    if (!outfits_light) {
        if (ve::Sprite* light = ve::Sprite::create(kLightPicture)) {
            if (light->getContentSize().width > 0) light->setScale(kLightWidth * wc.width / light->getContentSize().width);
            light->setPosition(player->getPositionX(), feet);
            light->setOpacity(0);
            // Goes behind the flight the player stands on, or behind the player when there is
            // none.
            addChild(light, (player->stairs ? player->stairs->getLocalZOrder() : playerZ) - 1);
            outfits_light = light;
        }
    }
    if (!outfits_ruby) {
        OutfitsRuby* ruby = OutfitsRuby::create(ve::Size(wc.width, kDressingHeight * wc.height));
        if (!ruby) return;
        addChild(ruby, playerZ + 1);
        ruby->setOpacity(0);
        ruby->setColor(kRed);
        ruby->prepare();
        ruby->setPosition(0.5f * size.width, feet + 0.5f * kDressingHeight * wc.height);
        ruby->animate_hide(false, nullptr);
        outfits_ruby = ruby;
    }
}

void Gameplayb2d::remove_outfits_ruby() {
    if (outfits_ruby) {
        OutfitsRuby* ruby = outfits_ruby.get();  // held by the layer until it removes itself
        outfits_ruby.reset();
        ruby->stopActionByTag(kDressingFadeTag);
        ruby->animate_hide(true, [ruby] { ruby->removeFromParent(); });
    }
    for (ve::RefPtr<ve::Sprite>* part : {&outfits_shade, &outfits_light}) {
        if (!*part) continue;
        // Replaces a fade-in that may still be running. The sprite stays a child of the layer
        // until RemoveSelf, so the member can be emptied right away.
        fadeDressing(part->get(), kLightsOutSeconds, 0, ve::RemoveSelf::create());
        part->reset();
    }
}

void Gameplayb2d::refresh_outfits_ruby(OUTFITS_PAGE_TYPE page, bool flag, bool lights) {
    // Without lockers the shade and the light stay as they are too, even when `lights` is set.
    if (!outfits_ruby) return;
    outfits_ruby->setRuby(page, true, flag);
    outfits_ruby->animate_show(true);
    if (!lights) return;
    for (ve::Sprite* part : {outfits_shade.get(), outfits_light.get()})
        if (part) fadeDressing(part, kLightsInSeconds, 255);
}

// ---- the put-on animation ------------------------------------------------------

void Gameplayb2d::animate_purchase_outfit() {
    SoundDirector::playSound(kPutOnSound);
    if (put_on) {
        // A second purchase while one plays: the figure takes the new outfit at once.
        refresh_player_outfit();
        return;
    }
    ve::SkeletonNode* node =
        player ? SpaceDirector::get_spine_skeleton_animation(kPutOnFolder, kPutOnSkeleton, true, true) : nullptr;
    // With no animation there will be no "change" event and no completion, so the outfit and the
    // touches are dealt with here.
    if (!node) {
        refresh_player_outfit();
        touchesOn();
        return;
    }
    node->clearTracks();
    // Brings the pose up to date before the bounds are read; the scale then matches the player's
    // height, so bounds 400 high beside a player 100 high give 0.25.
    node->update(0);
    const float height = node->getSkeletonBounds().size.height;
    if (height > 0) node->setScale(player->getBoundingBox().size.height / height);
    node->setPosition(0.5f * getContentSize().width, playerFeetY(player.get()));
    node->setTimeScale(1);
    addChild(node, player->getLocalZOrder() + 1);
    // The outfit changes at the moment the animation itself marks, not at the start. "shake"
    // cancels the shade's fade-out begun at the end of this method and snaps it back to full.
    node->setEventListener([this](int, const ve::SkeletonEvent& event) {
        if (event.name == "change") {
            refresh_player_outfit();
        } else if (event.name == "shake") {
            if (outfits_shade) {
                outfits_shade->stopAllActions();
                outfits_shade->setOpacity(255);
            }
            if (outfits_ruby) outfits_ruby->shake_rubys();
        }
    });
    node->setCompleteListener([this](int, const std::string& animation, int) {
        // Two tracks run on this node, and just the end of "white" counts. The put_on check makes
        // a late completion harmless after onExit has emptied it.
        if (animation != "white" || !put_on) return;
        // The node is queued rather than removed, because this listener is called from the node's
        // own update.
        to_remove.push_back(ve::RefPtr<ve::Node>(put_on.get()));
        put_on.reset();
        touchesOn();
    });
    node->setAnimation(0, "white", false);
    node->setAnimation(1, "rotation", false);
    put_on = node;
    if (outfits_shade) fadeDressing(outfits_shade.get(), kShadeOutSeconds, 0);
}

// Leaving the scene in the middle of the animation must not leave the dispatcher disabled. With
// put_on empty there is nothing to give back, since the completion has already done it.
void Gameplayb2d::onExit() {
    SPPhysicsLayer::onExit();
    if (!put_on) return;
    // The animation that would have given touches back will not finish.
    put_on.reset();
    touchesOn();
}
