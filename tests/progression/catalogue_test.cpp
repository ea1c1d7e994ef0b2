// The item catalogue: completeness of every gun and outfit, the shop pages,
// and spot checks of the figures against the published tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/SoundDirector.h"
#include "engine/audio/AudioEngine.h"
#include "progression/Shop.h"
#include "shop_fresh_folder.h"

namespace {

// Both ends are included: range(55, 72) gives 18 items. A first above last gives an empty list.
std::vector<SHOP_ITEM> range(int first, int last) {
    std::vector<SHOP_ITEM> items;
    for (int i = first; i <= last; ++i) items.push_back(SHOP_ITEM(i));
    return items;
}

// Returns the number between prefix and suffix, or -1 if the text has another shape:
// "guns/gun_40.png" with "guns/gun_" and ".png" gives 40. Callers test for a result above 0, which
// rejects both -1 and a number of 0.
int trailing_number(const std::string& text, const std::string& prefix, const std::string& suffix = "") {
    // The length test demands at least one character between prefix and suffix. It keeps the two
    // from overlapping and std::stoi from receiving an empty string, on which it would throw.
    if (text.rfind(prefix, 0) != 0 || text.size() <= prefix.size() + suffix.size()) return -1;
    if (text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) return -1;
    const std::string digits = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
}

using CatalogueTest = FreshFolder;
using SelectSoundTest = FreshFolder;

} // namespace

TEST_F(SelectSoundTest, AGunPlaysItsReloadSoundAnythingElsePlaysNothing) {
    SoundDirector::setSoundEffectsOn(true);
    for (int gun : {1, 45, 72}) {
        // Clearing the record for each gun lets the check below demand exactly one sound, not
        // merely that the right one is among several.
        velvo_test::forgetSounds();
        EXPECT_NE(Shop::play_select_gun_sound(SHOP_ITEM(gun)), ve::AudioEngine::kInvalidEffectId) << gun;
        EXPECT_EQ(velvo_test::soundsHeard(), std::vector<std::string>{Shop::getSelectGunSoundName(SHOP_ITEM(gun))})
            << gun;
    }
    velvo_test::forgetSounds();
    // The ids sit just outside the guns 1 to 72 or among the outfits. The record is cleared only
    // once before the loop, so the single check after it covers all five calls.
    for (int item : {0, -1, 73, 10000, 10001})
        EXPECT_EQ(Shop::play_select_gun_sound(SHOP_ITEM(item)), ve::AudioEngine::kInvalidEffectId) << item;
    EXPECT_EQ(velvo_test::soundsHeard(), std::vector<std::string>{});

    // Gun 45 played its sound above, so an invalid id now can only come from the switched-off
    // effects.
    SoundDirector::setSoundEffectsOn(false);
    EXPECT_EQ(Shop::play_select_gun_sound(SHOP_ITEM(45)), ve::AudioEngine::kInvalidEffectId);
}

TEST_F(CatalogueTest, EveryGunHasNamePicturesSoundsDescriptionAndPage) {
    for (SHOP_ITEM gun : range(1, 72)) {
        SCOPED_TRACE("gun " + std::to_string(gun));
        EXPECT_FALSE(Shop::getItemNameLong(gun, true).empty());
        EXPECT_EQ(Shop::getItemNameLong(gun, true).find('\n'), std::string::npos);

        const gun_info info = Shop::get_gun_info(gun);
        EXPECT_EQ(info.item, gun);
        // The picture number need not be the gun's id: gun 19 uses picture 40 and gun 72 uses 75.
        // The shape is therefore compared with the number read from the path, because picture and
        // shape have to belong together.
        const int picture = trailing_number(info.image_path, "guns/gun_", ".png");
        EXPECT_GT(picture, 0) << info.image_path;
        EXPECT_EQ(info.shape_name, "gun_" + std::to_string(picture));
        EXPECT_GT(trailing_number(info.shot_sound, "ev_gun_"), 0) << info.shot_sound;
        EXPECT_GT(trailing_number(Shop::getSelectGunSoundName(gun), "reloads/ev_reload_"), 0);

        const std::string text = Shop::getItemDescription(gun);
        EXPECT_FALSE(text.empty());
        // Two line breaks at most means a description of no more than three lines.
        EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 2) << text;
        EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << text;

        const int page = Shop::getItemPage(gun);
        // The page is checked before it is cast and used for the lookup; a failure here ends the
        // test for the remaining guns as well.
        ASSERT_GE(page, 0);
        ASSERT_LT(page, SHOP_PAGE_TYPE_COUNT);
        const std::vector<SHOP_ITEM> on_page = Shop::get_guns(SHOP_PAGE_TYPE(page));
        // The lookup has to work both ways: the page a gun names must also list that gun.
        EXPECT_NE(std::find(on_page.begin(), on_page.end(), gun), on_page.end());
    }
}

TEST_F(CatalogueTest, EveryOutfitHasNamePageAndPicturesExceptThePlainFigure) {
    for (SHOP_ITEM outfit : range(10000, 10062)) {
        SCOPED_TRACE("outfit " + std::to_string(outfit));
        EXPECT_FALSE(Shop::getItemNameLong(outfit, true).empty());
        const int page = Shop::getItemPage(outfit);
        ASSERT_GE(page, 0);
        ASSERT_LT(page, OUTFITS_PAGE_TYPE_COUNT);
        // Outfit page 2 exists as a number but holds no items, so no outfit may name it.
        EXPECT_NE(page, 2);
        const std::vector<SHOP_ITEM> on_page = Shop::get_outfits(OUTFITS_PAGE_TYPE(page));
        EXPECT_NE(std::find(on_page.begin(), on_page.end(), outfit), on_page.end());

        const std::string head = Shop::getOutfitHeadImgPath(outfit), torso = Shop::getOutfitTorsoImgPath(outfit);
        // 10000 is the one outfit drawn without pictures; every other needs a head and a torso, in
        // two different files.
        if (outfit == 10000) {
            EXPECT_EQ(head, "");
            EXPECT_EQ(torso, "");
        } else {
            EXPECT_EQ(head.rfind("outfits_shop/outfits/", 0), 0u) << head;
            EXPECT_EQ(torso.rfind("outfits_shop/outfits/", 0), 0u) << torso;
            EXPECT_NE(head, torso);
        }
        // Outfits are not guns: their gun picture is the fallback and they carry no description.
        EXPECT_EQ(Shop::getItemImgPath(outfit), "guns/gun_1.png");
        EXPECT_EQ(Shop::getItemDescription(outfit), "");
    }
}

TEST_F(CatalogueTest, ShopPagesHoldNineItemsEachAndCoverTheCatalogueOnce) {
    // Multisets keep duplicates, so an item placed on two pages makes the comparison fail; a plain
    // set would hide it.
    std::multiset<SHOP_ITEM> guns, outfits;
    for (int page = 0; page < SHOP_PAGE_TYPE_COUNT; ++page) {
        const auto items = Shop::get_guns(SHOP_PAGE_TYPE(page));
        EXPECT_EQ(items.size(), 9u) << "weapon page " << page;
        guns.insert(items.begin(), items.end());
    }
    for (int page = 0; page < OUTFITS_PAGE_TYPE_COUNT; ++page) {
        const auto items = Shop::get_outfits(OUTFITS_PAGE_TYPE(page));
        // 63 outfits at nine to a page fill seven pages, and the empty page 2 makes eight. The 72
        // guns fill eight pages with none left empty.
        EXPECT_EQ(items.size(), page == 2 ? 0u : 9u) << "outfit page " << page;
        outfits.insert(items.begin(), items.end());
    }
    const auto all_guns = range(1, 72), all_outfits = range(10000, 10062);
    EXPECT_EQ(guns, std::multiset<SHOP_ITEM>(all_guns.begin(), all_guns.end()));
    EXPECT_EQ(outfits, std::multiset<SHOP_ITEM>(all_outfits.begin(), all_outfits.end()));

    EXPECT_EQ(Shop::get_outfits(), all_outfits);
    // Without a page, guns come in the shop's own order and not by id, so completeness is compared
    // as a multiset and the order is checked separately at both ends. The outfits above do come by
    // id.
    const auto& shop_order = Shop::get_guns();
    EXPECT_EQ(std::multiset<SHOP_ITEM>(shop_order.begin(), shop_order.end()),
              std::multiset<SHOP_ITEM>(all_guns.begin(), all_guns.end()));
    const std::vector<SHOP_ITEM> head(shop_order.begin(), shop_order.begin() + 9);
    EXPECT_EQ(head, (std::vector<SHOP_ITEM>{SHOP_ITEM(4), SHOP_ITEM(1), SHOP_ITEM(5), SHOP_ITEM(2), SHOP_ITEM(9),
                                             SHOP_ITEM(7), SHOP_ITEM(8), SHOP_ITEM(17), SHOP_ITEM(6)}));
    // The last 18 entries, two pages' worth, are again in id order.
    EXPECT_EQ(std::vector<SHOP_ITEM>(shop_order.end() - 18, shop_order.end()), range(55, 72));

    EXPECT_EQ(Shop::get_guns(SHOP_PAGE_TYPE(3)).front(), 32);
    EXPECT_EQ(Shop::get_guns(SHOP_PAGE_TYPE(7)).back(), 69);
    EXPECT_EQ(Shop::get_outfits(OUTFITS_PAGE_TYPE(1)).front(), 10015);
    // Page numbers past the end or below zero give an empty list, so a caller can pass any number
    // without checking it first.
    EXPECT_TRUE(Shop::get_guns(SHOP_PAGE_TYPE(8)).empty());
    EXPECT_TRUE(Shop::get_guns(SHOP_PAGE_TYPE(-1)).empty());
    EXPECT_TRUE(Shop::get_outfits(OUTFITS_PAGE_TYPE(999)).empty());
}

// One page number is used for both guns and outfits in each row. Pages 8 and 999 lie past the last
// page and show the fallback: 250 for a gun, 500 for an outfit, and one colour for both. The empty
// outfit page 2 gives the same figures as that fallback.
TEST_F(CatalogueTest, PagePricesAndColours) {
    struct Case { int page; int gun_price; ve::Color3B gun_color; int outfit_price; ve::Color3B outfit_color; };
    const Case cases[] = {
        {0, 250, {244, 181, 69}, 500, {82, 175, 226}},
        {2, 250, {138, 113, 247}, 500, {84, 177, 230}},
        {3, 750, {84, 177, 230}, 500, {85, 184, 76}},
        {4, 500, {220, 76, 69}, 500, {85, 184, 76}},
        {5, 250, {240, 144, 53}, 500, {236, 91, 206}},
        {6, 750, {248, 211, 77}, 750, {91, 173, 71}},
        {7, 750, {115, 118, 41}, 750, {191, 74, 77}},
        {8, 250, {84, 177, 230}, 500, {84, 177, 230}},
        {999, 250, {84, 177, 230}, 500, {84, 177, 230}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        EXPECT_EQ(Shop::getItemPrice(SHOP_PAGE_TYPE(c.page)), c.gun_price);
        EXPECT_EQ(Shop::getPageColor(SHOP_PAGE_TYPE(c.page)), c.gun_color);
        EXPECT_EQ(Shop::getOutfitPrice(OUTFITS_PAGE_TYPE(c.page)), c.outfit_price);
        EXPECT_EQ(Shop::getOutfitsPageColor(OUTFITS_PAGE_TYPE(c.page)), c.outfit_color);
    }
}

// The one-line form is not a plain replacement of the line break: "DESERT\nEAGLE" gets a space,
// while "GRASS\nHOPPER" closes up into one word. Ids next to the valid ranges, such as 0, 73 and
// 10063, give an empty name.
TEST_F(CatalogueTest, NamesInOneAndTwoLines) {
    struct Case { int item; bool one_line; const char* name; };
    const Case cases[] = {
        {57, false, "GRASS\nHOPPER"}, {57, true, "GRASSHOPPER"}, {33, false, "GUN X"},
        {1, false, "DESERT\nEAGLE"}, {1, true, "DESERT EAGLE"}, {56, false, "W.T.F."},
        {10042, false, "SUPER\nSOLDIER"}, {10042, true, "SUPER SOLDIER"}, {10000, false, "CLASSIC"},
        {10060, true, "LEO"}, {0, true, ""}, {73, false, ""}, {10063, true, ""}, {-1, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shop::getItemNameLong(SHOP_ITEM(c.item), c.one_line), c.name) << c.item;
}

TEST_F(CatalogueTest, PicturesSoundsAndDescriptions) {
    EXPECT_EQ(Shop::getItemImgPath(SHOP_ITEM(10001)), "guns/gun_1.png");
    // Gun 5 really has picture 1, the same path that items without a gun picture receive, so this
    // path does not prove that an item is unknown.
    EXPECT_EQ(Shop::getItemImgPath(SHOP_ITEM(5)), "guns/gun_1.png");
    EXPECT_EQ(Shop::getItemImgPath(SHOP_ITEM(19)), "guns/gun_40.png");
    EXPECT_EQ(Shop::get_gun_info(SHOP_ITEM(72)).shape_name, "gun_75");

    // Guns may share a shot sound, as 37 and 38 do, so neither the sound nor its number identifies
    // a gun.
    EXPECT_EQ(Shop::get_gun_info(SHOP_ITEM(37)).shot_sound, "ev_gun_40");
    EXPECT_EQ(Shop::get_gun_info(SHOP_ITEM(38)).shot_sound, "ev_gun_40");
    EXPECT_EQ(Shop::get_gun_info(SHOP_ITEM(11)).shot_sound, "ev_gun_12");
    EXPECT_EQ(Shop::getSelectGunSoundName(SHOP_ITEM(45)), "reloads/ev_reload_48");
    EXPECT_EQ(Shop::getSelectGunSoundName(SHOP_ITEM(10001)), "");
    // Number 48 occurs among the reload sounds, for gun 45, but no gun may use it as a shot sound;
    // the two sets are numbered separately.
    for (SHOP_ITEM gun : range(1, 72)) EXPECT_NE(Shop::get_gun_info(gun).shot_sound, "ev_gun_48") << gun;

    EXPECT_EQ(Shop::getItemDescription(SHOP_ITEM(1)), "THE BEST BUDDY\nOF SELF-RESPECTING HITMAN.");
    EXPECT_EQ(Shop::getItemDescription(SHOP_ITEM(31)), "PENETRATES EVERYTHING\nEXCEPT STAIRS.");
    EXPECT_EQ(Shop::getItemDescription(SHOP_ITEM(19)), "BULLETS.\nBULLETS EVERYWHERE.");
    EXPECT_EQ(Shop::getItemDescription(SHOP_ITEM(27)), Shop::getItemDescription(SHOP_ITEM(19)));
    EXPECT_EQ(Shop::getItemDescription(SHOP_ITEM(0)), "");
}

TEST_F(CatalogueTest, GunInfoOfAnItemThatIsNotAGunIsTheDefaults) {
    for (int item : {0, 10005, 10000, 73, -1}) {
        SCOPED_TRACE(item);
        const gun_info info = Shop::get_gun_info(SHOP_ITEM(item));
        // The id asked for comes back even when it is not a gun, so item alone does not tell a
        // caller that the rest are defaults.
        EXPECT_EQ(info.item, item);
        // Ownership is looked up and is not one of the defaults, which is why the plain figure
        // reports true among otherwise default figures.
        EXPECT_EQ(info.purchased, item == 10000);  // the plain figure is owned from the start
        EXPECT_EQ(info.image_path, "");
        EXPECT_EQ(info.aim_size, 4);
        EXPECT_EQ(info.shape_name, "");
        EXPECT_EQ(info.vibration, 1);
        EXPECT_EQ(info.recoil_distance, 0);
        EXPECT_EQ(info.bullet_speed, 0.1f);
        EXPECT_EQ(info.max_shells, -1);
        EXPECT_EQ(info.bullet_size, ve::Size(0.02f, 0.02f));
        EXPECT_EQ(info.bullet_color, ve::Color3B(255, 255, 255));
        EXPECT_EQ(info.shell_color, ve::Color3B(255, 214, 90));
        EXPECT_EQ(info.shot_sound, "");
    }
    // In a fresh shop guns 4 and 14 are already owned; gun 60 stands for those still to be bought.
    EXPECT_TRUE(Shop::get_gun_info(SHOP_ITEM(4)).purchased);
    EXPECT_TRUE(Shop::get_gun_info(SHOP_ITEM(14)).purchased);
    EXPECT_FALSE(Shop::get_gun_info(SHOP_ITEM(60)).purchased);
}

// Damage is per bullet, so gun 60 with 10 bullets of 2 does 20 in one pull. In these rows the
// bursts with the short 0.007 interval sound once per pull, and gun 60 has no shot sound mode at
// all.
TEST_F(CatalogueTest, TriggerFiguresMatchTheGunTable) {
    struct Case {
        int gun;
        GUN_FIRE_MODE mode;
        int bullets;
        int damage;
        float burst_interval, settle;
        int floor, range_min, range_max, true_bullet;
        GUN_SHOT_SOUND sound;
    };
    using M = GUN_FIRE_MODE;
    using Snd = GUN_SHOT_SOUND;
    const Case cases[] = {
        {1, M::single, 1, 8, 0, 0.4f, 0, 0, 0, 0, Snd::per_bullet},
        {2, M::burst, 3, 3, 0.085f, 0.4f, 0, 2, 6, 2, Snd::per_bullet},
        {8, M::burst, 4, 3, 0.007f, 0.4f, 3, 15, 20, 1, Snd::once_per_pull},
        {20, M::burst, 4, 4, 0.125f, 0.4f, 0, 0, 0, 0, Snd::per_bullet},
        {28, M::special, 1, 12, 0, 0.6f, 0, 0, 0, 0, Snd::per_bullet},
        {41, M::burst, 4, 3, 0.08f, 0.5f, 1, 5, 9, 1, Snd::per_bullet},
        {45, M::burst, 3, 4, 0.007f, 0.4f, 3, 17, 24, 1, Snd::once_per_pull},
        {60, M::burst, 10, 2, 0.045f, 0.4f, 1, 2, 4, 2, Snd::none},
        {66, M::burst, 3, 6, 0.007f, 0.4f, 3, 15, 20, 1, Snd::once_per_pull},
        {71, M::single, 1, 20, 0, 0.4f, 0, 0, 0, 0, Snd::per_bullet},
        {72, M::special, 1, 13, 0, 0.6f, 0, 0, 0, 0, Snd::per_bullet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        const SHOP_ITEM gun = SHOP_ITEM(c.gun);
        const gun_handling h = Shop::get_gun_handling(gun);
        EXPECT_EQ(h.fire_mode, c.mode);
        EXPECT_EQ(Shop::get_gun_bullets_shot(gun), c.bullets);
        EXPECT_EQ(Shop::get_gun_damage(gun), c.damage);
        // Floats are compared with a small tolerance, integers and modes exactly.
        EXPECT_FLOAT_EQ(h.burst_interval, c.burst_interval);
        EXPECT_FLOAT_EQ(h.settle, c.settle);
        EXPECT_EQ(h.spread_floor, c.floor);
        EXPECT_EQ(h.spread_range_min, c.range_min);
        EXPECT_EQ(h.spread_range_max, c.range_max);
        EXPECT_EQ(h.true_bullet_spread, c.true_bullet);
        EXPECT_EQ(h.shot_sound, c.sound);
    }
    // The rows above are samples; these sums run over all 72 guns. With 19 single and 4 special,
    // 49 remain for other modes, so changing any gun's mode to or from these two shows up here.
    int singles = 0, specials = 0;
    for (SHOP_ITEM gun : range(1, 72)) {
        singles += Shop::get_gun_handling(gun).fire_mode == M::single;
        specials += Shop::get_gun_handling(gun).fire_mode == M::special;
    }
    EXPECT_EQ(singles, 19);
    EXPECT_EQ(specials, 4);
}

TEST_F(CatalogueTest, FlightAimAndLookFiguresMatchTheGunTable) {
    struct Case {
        int gun;
        float speed, size, aim, sweep_h, sweep_g, recoil, info_scale, recoil_angle;
        int vibration, max_shells;
        ve::Color3B bullet, shell;
    };
    // The same white and brass that gun_info uses by default. Gun 8 differs on both counts: its
    // bullets are brass and its shells red.
    const ve::Color3B white{255, 255, 255}, brass{255, 214, 90};
    const Case cases[] = {
        {1, 0.225f, 0.015f, 5, 1, 0.08f, 1, 0.32f, -30, 1, -1, white, brass},
        {3, 0.2f, 0.0225f, 10, 1, 0.065f, 1.5f, 0.255f, 0, 3, -1, {254, 67, 67}, brass},
        {5, 0.25f, 0.015f, 4, 1, 0.07f, 1.25f, 0.3f, -35, 2, -1, white, brass},
        {8, 0.125f, 0.01f, 4, 1.25f, 0.12f, 1.5f, 0.26f, 0, 3, 1, brass, {255, 0, 0}},
        {31, 0.25f, 0.015f, 6.5f, 1, 0.0675f, 1.5f, 0.225f, 0, 6, -1, {35, 244, 133}, brass},
        {36, 0.18f, 0.0215f, 3.5f, 1, 0.04f, 2, 0.31f, 0, 7, -1, white, brass},
        {61, 0.15f, 0.02f, 7.8f, 1, 0.13f, 0.5f, 0.255f, 0, 1, -1, white, brass},
        {64, 0.09f, 0.0255f, 4.5f, 1, 0.04f, 0.3f, 0.14f, 0, 1, -1, {0, 0, 0}, brass},
        {71, 0.08f, 0.025f, 4, 1, 0.04f, 0.65f, 0.18f, 0, 1, -1, {131, 130, 90}, brass},
        {72, 0.25f, 0.0165f, 3.5f, 1, 0.04f, 0, 0.315f, 0, 1, -1, white, brass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        // The figures of one row are split over two structures, so a gun has to be entered in both
        // to pass.
        const gun_info info = Shop::get_gun_info(SHOP_ITEM(c.gun));
        const gun_handling h = Shop::get_gun_handling(SHOP_ITEM(c.gun));
        EXPECT_FLOAT_EQ(info.bullet_speed, c.speed);
        EXPECT_EQ(info.bullet_size, ve::Size(c.size, c.size));
        EXPECT_FLOAT_EQ(info.aim_size, c.aim);
        EXPECT_FLOAT_EQ(h.sweep_h, c.sweep_h);
        EXPECT_FLOAT_EQ(h.sweep_g, c.sweep_g);
        EXPECT_FLOAT_EQ(info.recoil_distance, c.recoil);
        EXPECT_FLOAT_EQ(h.info_scale, c.info_scale);
        EXPECT_FLOAT_EQ(info.recoil_angle, c.recoil_angle);
        EXPECT_EQ(info.vibration, c.vibration);
        // -1 is also the default for items that are not guns; among these rows only gun 8 sets
        // another value.
        EXPECT_EQ(info.max_shells, c.max_shells);
        EXPECT_EQ(info.bullet_color, c.bullet);
        EXPECT_EQ(info.shell_color, c.shell);
    }
    // An outfit has no gun entry and still gets a usable scale, 0.5 instead of 0.
    EXPECT_FLOAT_EQ(Shop::get_gun_handling(SHOP_ITEM(10001)).info_scale, 0.5f);
}

// Power is bullets times damage: gun 1 gives 1 x 8 = 8 and gun 60 gives 10 x 2 = 20. Items that
// are not guns count as 1, below the weakest gun.
TEST_F(CatalogueTest, PowerRanksGuns) {
    EXPECT_EQ(Shop::get_item_power(SHOP_ITEM(1)), 8);
    EXPECT_EQ(Shop::get_item_power(SHOP_ITEM(60)), 20);
    EXPECT_EQ(Shop::get_item_power(SHOP_ITEM(72)), 13);
    EXPECT_EQ(Shop::get_item_power(SHOP_ITEM(10005)), 1);
    EXPECT_EQ(Shop::get_item_power(SHOP_ITEM(0)), 1);
    for (SHOP_ITEM gun : range(1, 72)) {
        // Gun 4 is the yardstick and cannot be stronger than itself. With its power of 3, every
        // other gun must reach at least 4, so a new or changed gun must not fall to 3.
        if (gun == 4) continue;
        EXPECT_GT(Shop::get_item_power(gun), Shop::get_item_power(SHOP_ITEM(4))) << gun;
    }
    EXPECT_EQ(Shop::get_item_power(SHOP_ITEM(4)), 3);

    std::vector<GunDamageStruct> ranked;
    for (int gun : {4, 60, 1, 69}) ranked.push_back(Shop::getGunDamageStruct(SHOP_ITEM(gun)));
    // The comparison puts the strongest first. The input order 4, 60, 1, 69 is neither ascending
    // nor descending, so the result can only come from the sort.
    std::sort(ranked.begin(), ranked.end(), sortByAverageDamage);
    std::vector<int> order;
    for (const auto& entry : ranked) order.push_back(entry.item);
    EXPECT_EQ(order, (std::vector<int>{69, 60, 1, 4}));
    EXPECT_EQ(ranked[1].damage, 2);
    EXPECT_EQ(ranked[1].bullets, 10);
    // The field called average holds the whole pull, 2 x 10 = 20, not the damage of one bullet.
    EXPECT_FLOAT_EQ(ranked[1].average, 20);
}

TEST_F(CatalogueTest, OutfitFittings) {
    struct Case { int outfit; const char* head; const char* torso; float dx, scale, dy, torso_dx; };
    // File names follow no common pattern: gunner1 is a head, while for ghillie the head is number
    // 2 and the torso number 1. They are compared letter by letter, so a renamed picture needs its
    // row changed too.
    const Case cases[] = {
        {10004, "gunner1.png", "gunner2.png", 0.05f, 1.14f, 0, -0.18f},
        {10036, "joshua_a.png", "joshua_b.png", 0, 1.1f, 0, 0},
        {10048, "headgehog1.png", "hedgehog2.png", 0, 1.65f, 0, 0},
        {10054, "ghillie_2.png", "ghillie_1.png", 0, 1.35f, -0.045f, 0},
        {10060, "scarf_2.png", "scarf_1.png", -0.1f, 1.35f, -0.2f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outfit);
        const outfit_info* info = Shop::get_outfit_info(SHOP_ITEM(c.outfit));
        // The pointer is null for an unknown outfit, so it must be checked before the fittings are
        // read through it.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(Shop::getOutfitHeadImgPath(SHOP_ITEM(c.outfit)), std::string("outfits_shop/outfits/") + c.head);
        EXPECT_EQ(Shop::getOutfitTorsoImgPath(SHOP_ITEM(c.outfit)), std::string("outfits_shop/outfits/") + c.torso);
        EXPECT_FLOAT_EQ(info->head_dx, c.dx);
        EXPECT_FLOAT_EQ(info->head_scale, c.scale);
        EXPECT_FLOAT_EQ(info->head_dy, c.dy);
        EXPECT_FLOAT_EQ(info->torso_dx, c.torso_dx);
    }
    // Null is the answer both for the id just past the last outfit and for a gun; callers have to
    // test for it, as no default fitting is handed out.
    EXPECT_EQ(Shop::get_outfit_info(SHOP_ITEM(10063)), nullptr);
    EXPECT_EQ(Shop::get_outfit_info(SHOP_ITEM(4)), nullptr);
}
