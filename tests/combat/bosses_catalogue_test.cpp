// The boss table as the rest of the game sees it: names and blood colours by
// type, the look of every kind, the head-picture rule and the pictures in the
// generated pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "combat/BlackList.h"
#include "core/BossCatalogue.h"
#include "core/Game.h"

namespace {

namespace fs = std::filesystem;

// The pack's folder is fixed when the tests are built; picture names from the table are appended
// to it.
const fs::path kPack = VELVO_DEFAULT_RESOURCES;

// Turns a colour into text so that a failed comparison shows readable numbers. to_string widens
// the byte components to int, so 30 prints as 30 and not as a character.
std::string rgb(ve::Color3B c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

TEST(BossNames, BossesAnswerTheirNameAndBloodEverythingElseEmptyAndBlack) {
    struct Case {
        int type;
        const char* name;
        ve::Color3B blood;
    };
    // Black blood alone does not mark a stranger to the table, since boss 20000 has it too; the
    // empty name does. The types 19999 and 20060 sit directly beside the table's ends, and 10000
    // and 10002 have a look of their own but no name.
    const Case cases[] = {
        {20000, "EVIL TONY", {0, 0, 0}},
        {20001, "JOHNNY GUN", {250, 218, 74}},
        {20022, "TRICKY TED", {224, 105, 43}},
        {20027, "LIL BILL", {179, 51, 230}},
        {20031, "SKINNY PHIL", {30, 30, 30}},
        {20059, "FABULOUS KEN", {209, 88, 37}},
        // not bosses of the table
        {0, "", {0, 0, 0}},
        {-1, "", {0, 0, 0}},
        {1, "", {0, 0, 0}},
        {3, "", {0, 0, 0}},
        {10000, "", {0, 0, 0}},
        {10002, "", {0, 0, 0}},
        {19999, "", {0, 0, 0}},
        {20060, "", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        EXPECT_EQ(Game::get_boss_name_by_type(ENEMY_TYPE(c.type)), c.name);
        EXPECT_EQ(rgb(Game::get_boss_blood_color(ENEMY_TYPE(c.type))), rgb(c.blood));
    }
}

TEST(BossNames, AvailableBossesAreTheSixtyInAscendingOrderEachNamed) {
    const std::vector<ENEMY_TYPE> bosses = Game::get_available_bosses();
    // A wrong size ends the test here, before the numbering is compared.
    ASSERT_EQ(bosses.size(), 60u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < bosses.size(); ++i) {
        // Ties each index to its type, from 0 for 20000 to 59 for 20059, which rules out gaps,
        // repeats and a different order in one check.
        EXPECT_EQ(int(bosses[i]), 20000 + int(i));
        const std::string name = Game::get_boss_name_by_type(bosses[i]);
        EXPECT_FALSE(name.empty()) << bosses[i];
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(name).second) << "name used twice: " << name;
    }
}

TEST(BossLooks, HeadPictureIsTheTorsoPictureWithOneForTwoExceptLilBill) {
    struct Case {
        int type;
        const char* torso;
        const char* head;
    };
    // The digit that changes is the one right before the extension: agent_76_2 becomes agent_76_1
    // and the 76 stays. Type 20027 breaks the rule, because its torso file has a typographic
    // apostrophe that its head file lacks. File names need not match the boss's displayed name
    // either: 20022 is TRICKY TED but uses the BLOODY DEXTER pictures.
    const Case cases[] = {
        {20000, "bosses/evil_tony_2.png", "bosses/evil_tony_1.png"},
        {20020, "bosses/BAD VINCENZO2.png", "bosses/BAD VINCENZO1.png"},
        {20022, "bosses/BLOODY DEXTER2.png", "bosses/BLOODY DEXTER1.png"},
        {20027, "bosses/LIL\u2019 BILL2.png", "bosses/LIL BILL1.png"},
        {20052, "bosses/agent_76_2.png", "bosses/agent_76_1.png"},
        {20059, "bosses/condemned_benny_2.png", "bosses/condemned_benny_1.png"},
    };
    for (const Case& c : cases) {
        const EnemyLook look = BossCatalogue::get_look(ENEMY_TYPE(c.type));
        EXPECT_EQ(look.torso_picture, c.torso) << c.type;
        EXPECT_EQ(look.head_picture, c.head) << c.type;
    }
}

TEST(BossLooks, EachKindHasItsBoxesPicturesAndHeadOffset) {
    struct Case {
        int type;
        ve::Size torso, head;
        const char* torso_picture;
        const char* head_picture;
        float head_dx;
    };
    // Box sizes are fractions, not points: type 1 has the same 0.65 by 0.5 torso and 0.8 by 0.45
    // head as the player's figure. Types 1 to 3 have boxes but no pictures, and the types at the
    // end lie just outside the known ranges, such as 4, 10003 and 20060.
    const Case cases[] = {
        {1, {0.65f, 0.5f}, {0.8f, 0.45f}, "", "", 0},
        {2, {1, 0.5f}, {0.85f, 0.4f}, "", "", 0},
        {3, {0.5f, 0.85f}, {0.5f, 0.3f}, "", "", 0},
        {10000, {0.7f, 0.55f}, {0.8f, 0.5f}, "bosses/semi_boss_body_1.png", "bosses/semi_boss_head.png", 0},
        {10001, {0.65f, 0.55f}, {0.8f, 0.5f}, "bosses/semi_boss_body_2.png", "bosses/semi_boss_head.png", 0},
        {10002, {1.05f, 0.55f}, {0.8f, 0.5f}, "bosses/semi_boss_body_3.png", "bosses/semi_boss_head.png", 0},
        {20001, {1, 0.75f}, {0.8f, 0.5f}, "bosses/johny_gun_2.png", "bosses/johny_gun_1.png", -0.12f},
        {20002, {1.6f, 0.7f}, {0.95f, 0.5f}, "bosses/big_bob_2.png", "bosses/big_bob_1.png", -0.065f},
        {20031, {0.28f, 0.5f}, {0.8f, 0.5f}, "bosses/SKINNY PHIL2.png", "bosses/SKINNY PHIL1.png", 0.025f},
        {20059, {0.9f, 0.5f}, {0.85f, 0.5f}, "bosses/condemned_benny_2.png", "bosses/condemned_benny_1.png", 0.075f},
        // outside the table: empty boxes, no pictures
        {0, {0, 0}, {0, 0}, "", "", 0},
        {4, {0, 0}, {0, 0}, "", "", 0},
        {9999, {0, 0}, {0, 0}, "", "", 0},
        {10003, {0, 0}, {0, 0}, "", "", 0},
        {20060, {0, 0}, {0, 0}, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        const EnemyLook look = BossCatalogue::get_look(ENEMY_TYPE(c.type));
        // The look repeats the type it was asked for, even when the table does not know it, so the
        // type field cannot be used to tell whether an entry exists.
        EXPECT_EQ(int(look.type), c.type);
        EXPECT_FLOAT_EQ(look.torso.width, c.torso.width);
        EXPECT_FLOAT_EQ(look.torso.height, c.torso.height);
        EXPECT_FLOAT_EQ(look.head.width, c.head.width);
        EXPECT_FLOAT_EQ(look.head.height, c.head.height);
        EXPECT_EQ(look.torso_picture, c.torso_picture);
        EXPECT_EQ(look.head_picture, c.head_picture);
        EXPECT_FLOAT_EQ(look.head_dx, c.head_dx);
    }
}

TEST(BossLooks, EveryPictureTheTableNamesIsInThePack) {
    std::vector<ENEMY_TYPE> drawn = Game::get_available_bosses();
    // The three semi-bosses are added by hand because the list of available bosses holds just the
    // sixty from 20000 on. Types 1 to 3 stay out, as they have no pictures to look for.
    for (int semi : {10000, 10001, 10002}) drawn.push_back(ENEMY_TYPE(semi));
    for (ENEMY_TYPE type : drawn) {
        const EnemyLook look = BossCatalogue::get_look(type);
        ASSERT_FALSE(look.torso_picture.empty()) << type;
        ASSERT_FALSE(look.head_picture.empty()) << type;
        // Whether a name that differs only in letter case is found depends on the file system, so
        // a spelling that passes on one platform can fail on another.
        EXPECT_TRUE(fs::is_regular_file(kPack / look.torso_picture)) << type << ": " << look.torso_picture;
        EXPECT_TRUE(fs::is_regular_file(kPack / look.head_picture)) << type << ": " << look.head_picture;
        // A width or a height of 0 makes the product 0, so one check covers both sides of the box.
        EXPECT_GT(look.torso.width * look.torso.height, 0) << type;
        EXPECT_GT(look.head.width * look.head.height, 0) << type;
    }
}

TEST(BossLooks, HitPointFactorsComeFromTheTableAndAreOneOutsideIt) {
    struct Case {
        int type;
        float factor;
    };
    // A factor of 1 does not mean the type is missing from the table: boss 20002 is in it with 1,
    // while 10000, 1 and 20060 get 1 as the default.
    const Case cases[] = {{20000, 0.7f}, {20002, 1}, {20015, 0.5f}, {20024, 0.6f}, {20030, 0.8f},
                          {20032, 0.65f}, {10000, 1}, {1, 1}, {20060, 1}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(BossCatalogue::get_hp_factor(ENEMY_TYPE(c.type)), c.factor) << c.type;
}

TEST(BlackListGuns, AreDistinctGunsOfTheCatalogueStartingWithTheFirstPrizes) {
    const std::vector<SHOP_ITEM>& guns = BlackList::getBlackListGuns();
    // Must stop the test on a wrong size, because the indexing and back() below are undefined on a
    // list that is too short.
    ASSERT_EQ(guns.size(), 18u);
    // The bonus machine's short lists are the first guns of this list.
    EXPECT_EQ(guns[0], SHOP_ITEM(16));
    // The order matters here, not just the contents: moving a gun within the first places would
    // change the short lists cut from the front.
    EXPECT_EQ(guns[1], SHOP_ITEM(18));
    EXPECT_EQ(guns[2], SHOP_ITEM(7));
    EXPECT_EQ(guns.back(), SHOP_ITEM(53));
    // Collects the guns already met; a repeated one fails to insert and is reported by its number.
    std::set<int> seen;
    for (SHOP_ITEM gun : guns) {
        EXPECT_TRUE(Shop::is_gun(gun)) << gun;
        EXPECT_TRUE(seen.insert(gun).second) << "gun listed twice: " << gun;
    }
}

} // namespace
