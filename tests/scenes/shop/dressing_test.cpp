// The world's side of the outfits screen: the lockers, the shade round the
// gunman and the light at his feet, made once and taken away, and the put-on
// animation with its skeleton events.
#include "combat/Player.h"
#include "gameplay/OutfitsRuby.h"
#include "shop_fixture.h"

namespace shop_test {
namespace {

// Drives the world's own calls directly, without opening the outfits screen, so the timing seen
// here comes from the world and not from the pages.
class Dressing : public ShopSceneTest {
protected:
    // Looks at direct children only, so a node nested deeper is missed. The dynamic_cast also
    // counts classes derived from T.
    template <class T>
    static int childrenOf(ve::Node* parent) {
        int n = 0;
        for (ve::Node* child : parent->getChildren()) n += dynamic_cast<T*>(child) != nullptr;
        return n;
    }
};

TEST_F(Dressing, TheLockersShadeAndLightAreMadeOnceTransparentAndGoAway) {
    Gameplayb2d* g = world();
    g->add_outfits_ruby();
    ASSERT_NE(g->outfits_ruby, nullptr);
    ASSERT_NE(g->outfits_shade, nullptr);
    ASSERT_NE(g->outfits_light, nullptr);
    OutfitsRuby* ruby = g->outfits_ruby.get();
    ve::RefPtr<ve::Sprite> shade(g->outfits_shade.get());  // held: the test looks at it after it goes
    // A second call has to keep the existing nodes. Comparing the pointers alone would miss an
    // extra set of lockers added to the tree, so the children are counted too.
    g->add_outfits_ruby();
    EXPECT_EQ(g->outfits_ruby.get(), ruby);
    EXPECT_EQ(g->outfits_shade.get(), shade);
    EXPECT_EQ(childrenOf<OutfitsRuby>(g), 1);
    const int playerZ = g->player->getLocalZOrder();
    EXPECT_EQ(ruby->getLocalZOrder(), playerZ + 1);
    EXPECT_EQ(shade->getLocalZOrder(), playerZ + 2);
    EXPECT_EQ(g->outfits_light->getLocalZOrder(), g->player->stairs->getLocalZOrder() - 1);
    EXPECT_EQ(shade->getOpacity(), 0);
    EXPECT_EQ(g->outfits_light->getOpacity(), 0);
    EXPECT_NEAR(shade->getBoundingBox().size.width, g->area().width, 0.01f);
    EXPECT_LT(ruby->getLeft()->getPositionX(), 0) << "hidden outside the display";

    g->refresh_outfits_ruby(OUTFITS_PAGE_TYPE(5), false, true);
    step(20);
    EXPECT_EQ(ruby->getShownPage(), 5);
    EXPECT_EQ(shade->getOpacity(), 255);
    EXPECT_EQ(g->outfits_light->getOpacity(), 255);

    g->remove_outfits_ruby();
    // The world lets go of its pointers at once, while the lockers stay in the tree until they
    // have moved out. That is why one child is still counted here and none 30 frames later.
    EXPECT_EQ(g->outfits_ruby, nullptr);
    EXPECT_EQ(g->outfits_shade, nullptr);
    EXPECT_EQ(childrenOf<OutfitsRuby>(g), 1) << "the lockers leave first";
    step(30);
    EXPECT_EQ(childrenOf<OutfitsRuby>(g), 0);
    EXPECT_EQ(shade->getParent(), nullptr);
    g->remove_outfits_ruby();  // nothing left: nothing happens
}

TEST_F(Dressing, ThePutOnShakesTheLockersAtItsShakeAndGivesTouchesBackAtItsEnd) {
    Gameplayb2d* g = world();
    g->add_outfits_ruby();
    g->refresh_outfits_ruby(OUTFITS_PAGE_TYPE(0), false, true);
    step(40);
    OutfitsRuby* ruby = g->outfits_ruby.get();
    const float w = ruby->getContentSize().width;
    events()->setEnabled(false);  // as the main scene does before a purchase
    ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(10005));
    ShopManager::getInstance()->set_item_selected(SHOP_ITEM(10005));
    g->animate_purchase_outfit();
    ASSERT_TRUE(g->putting_on_outfit());
    // The left locker rests at 0.08 of the width, so going below 0.07 means it moved outwards.
    // With a width of 1000 it rests at 80 and has to pass 70.
    ASSERT_TRUE(until([&] { return ruby->getLeft()->getPositionX() < 0.07f * w; }, 60))
        << "the lockers are pushed outwards at the shake";
    EXPECT_EQ(g->outfits_shade->getOpacity(), 255) << "and the shade is full again";
    EXPECT_EQ(g->player->outfit_torso_sprite->getTexture()->getPath(), Shop::getOutfitTorsoImgPath(SHOP_ITEM(10005)))
        << "dressed by the time of the shake's change";
    // Touches were switched off before the animation began, so their return marks its end. Had
    // they been left on, this wait would succeed at once.
    ASSERT_TRUE(until([&] { return touchesOn(); }, 180));
    EXPECT_FALSE(g->putting_on_outfit());
    step(2);
    // A companion is a skeleton node as well, so one may remain when the world has a companion.
    EXPECT_EQ(childrenOf<ve::SkeletonNode>(g), int(g->companion != nullptr)) << "the animation is gone";
    EXPECT_NEAR(ruby->getLeft()->getPositionX(), 0.08f * w, 0.5f);
}

TEST_F(Dressing, ALayerLeftInTheMiddleOfAPutOnGivesTouchesBack) {
    events()->setEnabled(false);
    world()->animate_purchase_outfit();
    ASSERT_TRUE(world()->putting_on_outfit());
    // No frame runs between the start and the removal, so touches can only come back through the
    // removal itself. The fixture's TearDown also enables them, but after this check.
    world()->removeFromParent();
    EXPECT_TRUE(touchesOn());
}

} // namespace
} // namespace shop_test
