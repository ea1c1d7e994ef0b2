// Shop state: first start, ownership and selection across launches, damaged
// records, the better-gun ramp and the black list.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "core/SPEncryption.h"
#include "core/SPUserDefault.h"
#include "platform/PlatformManager.h"
#include "platform/scripted/ScriptedNativeHelper.h"
#include "progression/Missions.h"
#include "progression/ShopManager.h"
#include "shop_fresh_folder.h"

namespace {

// Lets expected lists be written as plain numbers and still compare directly with the vectors the
// shop returns, order included.
std::vector<SHOP_ITEM> items(std::initializer_list<int> values) {
    std::vector<SHOP_ITEM> out;
    for (int v : values) out.push_back(SHOP_ITEM(v));
    return out;
}

// Keeps the order of the entries and drops the defeated mark, for tests that care about which
// bosses are listed and where.
std::vector<int> boss_types(const std::vector<BlackListEntry>& entries) {
    std::vector<int> types;
    for (const auto& entry : entries) types.push_back(entry.enemy_type);
    return types;
}

// An absent key reads as 0 here, so an expected 0 means either unset or stored as 0.
int stored(const char* key) { return SPUserDefault::getInstance()->getIntegerForKey(key, 0); }

// Keeps the notifications in the order they arrive, so a test can check both that the delegate was
// told and how often.
struct RecordingDelegate : ShopManagerDelegate {
    std::vector<SHOP_ITEM> told;
    void shop_item_selected_didchange(SHOP_ITEM item) override { told.push_back(item); }
};

// Gives tests direct access to the record file, past the shop's own reader and writer. What is
// written here reaches the shop only at the next preload, which relaunch() does.
class ShopStateTest : public FreshFolder {
protected:
    std::string record_path() const { return path(ShopDataModel::FILE_NAME); }

    // The file as the writer left it, once everything handed to it is written.
    std::string read_record() const {
        velvo_test::waitForFileWrites();
        // A file that is missing leaves the text empty, so a caller has to check for that before
        // it looks inside.
        std::ifstream in(record_path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Replaces the record on disk with `json` scrambled as the game writes it.
    void write_record_json(const std::string& json) const { write_record_raw(SPEncryption::encryptString(json)); }
    void write_record_raw(const std::string& text) const {
        velvo_test::waitForFileWrites();  // no save still on its way lands on top
        // Truncating matters because the new text is often shorter than the record it replaces,
        // and a leftover tail would change the case. The stream closes on return, so the text is
        // on disk before a relaunch reads it.
        std::ofstream out(record_path(), std::ios::binary | std::ios::trunc);
        out << text;
    }
};

} // namespace

// Without a record the shop creates its starting state: gun 4 and outfit 10000 owned, selected and
// marked as not new, and black list 1 with three undefeated bosses. Gun 14 counts as purchased but
// is in neither the owned list nor the seen marks.
TEST_F(ShopStateTest, FirstStartOwnsTheStartingItemsAndTheFirstBlackList) {
    EXPECT_EQ(shop()->get_items_purchased(SHOP_ITEMS_CATEGORY_ALL), items({4, 10000}));
    EXPECT_EQ(shop()->get_items_purchased(SHOP_ITEMS_CATEGORY_GUNS), items({4}));
    EXPECT_EQ(shop()->get_items_purchased(SHOP_ITEMS_CATEGORY_OUTFITS), items({10000}));
    EXPECT_TRUE(shop()->is_item_purchased(SHOP_ITEM(14)));  // by rule, without a record entry
    EXPECT_FALSE(shop()->is_item_purchased(SHOP_ITEM(1)));
    EXPECT_FALSE(shop()->is_item_purchased(SHOP_ITEM(10001)));

    EXPECT_EQ(shop()->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS), 4);
    EXPECT_EQ(shop()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS), 10000);
    // Asked for all categories, the selection is the gun, not the outfit.
    EXPECT_EQ(shop()->get_item_selected(SHOP_ITEMS_CATEGORY_ALL), 4);
    EXPECT_EQ(stored("pgun"), 4);
    EXPECT_EQ(stored("poutfit"), 10000);
    EXPECT_TRUE(shop()->is_item_not_new(SHOP_ITEM(4)));
    EXPECT_TRUE(shop()->is_item_not_new(SHOP_ITEM(10000)));
    EXPECT_FALSE(shop()->is_item_not_new(SHOP_ITEM(14)));

    EXPECT_EQ(shop()->get_current_blacklist_num(), 1);
    EXPECT_EQ(boss_types(shop()->get_all_black_list_items()), (std::vector<int>{20000, 20006, 20031}));
    for (const auto& entry : shop()->get_all_black_list_items()) EXPECT_FALSE(entry.defeated);

    // The first two items start no ramp; the record is on disk, scrambled.
    EXPECT_EQ(stored("beterGunIncreaser"), 0);
    const std::string text = read_record();
    ASSERT_FALSE(text.empty());
    // The scrambled form uses capital letters only, so readable JSON on disk, with its braces and
    // digits, would fail here.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    EXPECT_NE(SPEncryption::decryptString(text).find("\"puritems\":[4,10000]"), std::string::npos);
}

// Owned items come back in the order they were bought, behind the two starting items. The
// selection and the black list are checked too, since a relaunch has to bring back the user
// defaults as well as the record file.
TEST_F(ShopStateTest, OwnershipSelectionSeenMarksAndBlackListSurviveARelaunch) {
    shop()->set_item_purchase(SHOP_ITEM(7));
    shop()->set_item_purchase(SHOP_ITEM(60));
    shop()->set_item_purchase(SHOP_ITEM(10018));
    shop()->set_item_selected(SHOP_ITEM(60));
    shop()->set_item_selected(SHOP_ITEM(10018));
    shop()->set_item_not_new(SHOP_ITEM(7));
    shop()->set_item_not_new(SHOP_ITEM(7));
    shop()->set_enemy_defeated(20006);

    relaunch();

    EXPECT_EQ(shop()->get_items_purchased(SHOP_ITEMS_CATEGORY_ALL), items({4, 10000, 7, 60, 10018}));
    EXPECT_EQ(shop()->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS), 60);
    EXPECT_EQ(shop()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS), 10018);
    EXPECT_TRUE(shop()->is_item_not_new(SHOP_ITEM(7)));
    EXPECT_FALSE(shop()->is_item_not_new(SHOP_ITEM(60)));
    const auto list = shop()->get_all_black_list_items();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list[0].defeated);
    EXPECT_TRUE(list[1].defeated);
    // Defeating one of three bosses does not move on to the next list; the number stays 1.
    EXPECT_EQ(shop()->get_current_blacklist_num(), 1);

    // Each item is entered once however often it is bought or marked.
    shop()->set_item_purchase(SHOP_ITEM(7));
    // Item 7 was marked twice before the relaunch and once after it, so a single 7 in the file
    // shows that the check works on loaded entries as well as new ones.
    shop()->set_item_not_new(SHOP_ITEM(7));
    const std::string json = SPEncryption::decryptString(read_record());
    EXPECT_NE(json.find("\"puritems\":[4,10000,7,60,10018]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"purisnotnew\":[4,10000,7]"), std::string::npos) << json;
}

// Unusable parts of a record are dropped, readable ones are kept, and missing starting items are
// added at the end: [60] becomes 60, 4, 10000. In the last row the string "4" stands before 60,
// yet 4 comes after it, so that 4 is the added starting gun and not a converted string. 7.5 is
// dropped, not rounded to 7.
TEST_F(ShopStateTest, ADamagedOrEmptyRecordStillLeavesAGunOwnedAndSelected) {
    struct Case { const char* what; std::string text; bool scramble; std::vector<SHOP_ITEM> owned_after; };
    const Case cases[] = {
        {"empty file", "", false, items({4, 10000})},
        {"letters that do not unscramble", "ZZZZZZZZZZZZZZZZZZZZ", false, items({4, 10000})},
        {"not JSON", "puritems=4", true, items({4, 10000})},
        {"an array root", "[4,10000]", true, items({4, 10000})},
        {"items of the wrong type", R"({"puritems":4,"purisnotnew":"x","blacklist_items":7})", true,
         items({4, 10000})},
        {"an empty black list", R"({"puritems":[60],"purisnotnew":[],"blacklist_items":[],"blacklist_index":3})",
         true, items({60, 4, 10000})},
        {"elements that are not integers", R"({"puritems":["4",7.5,null,60,{"a":1}]})", true,
         items({60, 4, 10000})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Text meant to fail at unscrambling is written as it is. The other cases are scrambled
        // first, so that they get past that stage and fail, or are repaired, in the JSON reading.
        if (c.scramble) write_record_json(c.text); else write_record_raw(c.text);
        // Only the last two records own gun 60. For the others this is a selection of a gun that
        // is not owned, which the load has to replace.
        SPUserDefault::getInstance()->setIntegerForKey("pgun", 60);
        relaunch();

        EXPECT_EQ(shop()->get_items_purchased(SHOP_ITEMS_CATEGORY_ALL), c.owned_after);
        const SHOP_ITEM gun = shop()->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS);
        EXPECT_TRUE(shop()->is_item_purchased(gun)) << gun;
        EXPECT_TRUE(shop()->is_item_purchased(shop()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS)));
        EXPECT_FALSE(shop()->get_all_black_list_items().empty());
        // Boss ids start at 20000, so this asks for a real boss even after a record whose black
        // list was empty or of the wrong type.
        EXPECT_GT(shop()->get_available_boss(), 19999);

        // The repaired record is what the next launch reads.
        relaunch();
        EXPECT_EQ(shop()->get_items_purchased(SHOP_ITEMS_CATEGORY_ALL), c.owned_after);
        EXPECT_EQ(shop()->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS), gun);
    }
}

// The check happens on load: a stored id must be owned and of the right kind, or it falls back to
// gun 4 or outfit 10000. Gun 60 is bought once before the loop and stays owned through the
// relaunches, so its row shows a valid choice left alone.
TEST_F(ShopStateTest, AStoredSelectionIsRepairedWhenItIsNoOwnedItemOfItsKind) {
    shop()->set_item_purchase(SHOP_ITEM(60));
    struct Case { const char* key; int stored; SHOP_ITEMS_CATEGORY category; int selected; };
    const Case cases[] = {
        {"pgun", 0, SHOP_ITEMS_CATEGORY_GUNS, 4},
        {"pgun", 60, SHOP_ITEMS_CATEGORY_GUNS, 60},
        {"pgun", 14, SHOP_ITEMS_CATEGORY_GUNS, 14},     // owned by rule
        {"pgun", 61, SHOP_ITEMS_CATEGORY_GUNS, 4},      // not owned
        {"pgun", 500, SHOP_ITEMS_CATEGORY_GUNS, 4},     // no gun at all
        {"pgun", 10000, SHOP_ITEMS_CATEGORY_GUNS, 4},   // an outfit
        {"poutfit", 0, SHOP_ITEMS_CATEGORY_OUTFITS, 10000},
        {"poutfit", 10001, SHOP_ITEMS_CATEGORY_OUTFITS, 10000},
        {"poutfit", 4, SHOP_ITEMS_CATEGORY_OUTFITS, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        SPUserDefault::getInstance()->setIntegerForKey(c.key, c.stored);
        relaunch();
        EXPECT_EQ(shop()->get_item_selected(c.category), c.selected);
        // The repair is written back to the store, so code that reads the key directly sees the
        // same item as the shop reports.
        EXPECT_EQ(stored(c.key), c.selected);
    }
}

// The id decides which key is written: 14 goes to pgun and 10003 to poutfit. Ids 0 and -5 belong
// to neither kind, so they leave both selections alone, yet the delegate still hears of them and
// must cope with such values.
TEST_F(ShopStateTest, SelectingStoresTheItemAndTellsTheDelegate) {
    RecordingDelegate delegate;
    shop()->setDelegate(&delegate);
    EXPECT_EQ(shop()->getDelegate(), &delegate);

    shop()->set_item_selected(SHOP_ITEM(14));
    shop()->set_item_selected(SHOP_ITEM(10003));  // ownership is the caller's business
    shop()->set_item_selected(SHOP_ITEM(0));
    shop()->set_item_selected(SHOP_ITEM(-5));

    EXPECT_EQ(delegate.told, items({14, 10003, 0, -5}));
    EXPECT_EQ(shop()->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS), 14);
    EXPECT_EQ(shop()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS), 10003);
    EXPECT_EQ(stored("pgun"), 14);
    EXPECT_EQ(stored("poutfit"), 10003);
}

// Locked means absent from the record. With guns 4 and 1 owned, 70 of 72 remain, and with outfits
// 10000 and 10001 owned, 61 of 63. Guns come in catalogue order, 5, 2, 9, 7 and so on, not sorted
// by id.
TEST_F(ShopStateTest, LockedItemsFollowTheCatalogueOrder) {
    shop()->set_item_purchase(SHOP_ITEM(1));
    shop()->set_item_purchase(SHOP_ITEM(10001));
    const auto guns = shop()->get_items_locked(SHOP_ITEMS_CATEGORY_GUNS);
    ASSERT_EQ(guns.size(), 70u);  // gun 14 is not in the record, so it counts as locked here
    EXPECT_EQ(std::vector<SHOP_ITEM>(guns.begin(), guns.begin() + 4), items({5, 2, 9, 7}));
    EXPECT_NE(std::find(guns.begin(), guns.end(), SHOP_ITEM(14)), guns.end());
    const auto outfits = shop()->get_items_locked(SHOP_ITEMS_CATEGORY_OUTFITS);
    ASSERT_EQ(outfits.size(), 61u);
    EXPECT_EQ(outfits.front(), 10002);
    EXPECT_EQ(outfits.back(), 10062);
    // The number in the image name is not the item id: gun 19 uses gun_40. Build no path from an
    // id.
    EXPECT_EQ(shop()->get_item(SHOP_ITEM(19)).image_path, "guns/gun_40.png");
    EXPECT_EQ(shop()->get_item(SHOP_ITEM(19)).item, 19);
}

// Buying a gun at least as strong as the best one owned sets the ramp to 7. The old best is taken
// over only when no ramp is running: gun 17 bought at ramp 2 keeps 3, while gun 5 bought at ramp 0
// stores 5, the power of guns 17 and 18. Ownership carries over from step to step, so the rows
// depend on their order.
TEST_F(ShopStateTest, BetterGunRampAfterPurchases) {
    struct Step { int ramp_before; int buy; int ramp_after; int old_best_after; };
    // Powers: gun 4 = 3, 7 = 4, 17 and 18 = 5, 5 and 10 = 6, 60 = 20; outfits 1.
    const Step steps[] = {
        {-1, 7, 7, 3},       // stronger than everything owned: the ramp starts from the old best
        {2, 17, 7, 3},       // a better gun during the ramp restarts it, keeping the old best
        {4, 18, 7, 3},       // as strong as the best owned counts as better
        {0, 5, 7, 5},        // a new ramp starts from the best owned now
        {3, 10018, 3, 5},    // an outfit never touches the ramp
        {0, 60, 7, 6},
        {1, 10, 1, 6},       // weaker than an owned gun
        {1, 60, 1, 6},       // already owned: nothing happens
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("buy " + std::to_string(s.buy));
        // A value of -1 leaves the key untouched, so the first step runs from the state of a first
        // start.
        if (s.ramp_before >= 0) SPUserDefault::getInstance()->setIntegerForKey("beterGunIncreaser", s.ramp_before);
        shop()->set_item_purchase(SHOP_ITEM(s.buy));
        EXPECT_EQ(stored("beterGunIncreaser"), s.ramp_after);
        EXPECT_EQ(stored("oldBestGunDamage"), s.old_best_after);
    }
}

// A gun purchase updates the stored counter of mission 0, whose reward is outfit 10001. Once that
// outfit is owned the counter stops, so gun 1 leaves it at 2 although the target of 3 was not
// reached.
TEST_F(ShopStateTest, BuyingGunsFeedsTheUnlockMissionUntilItsOutfitIsOwned) {
    shop()->set_item_purchase(SHOP_ITEM(10));
    EXPECT_EQ(stored("xmission_0"), 1);
    shop()->set_item_purchase(SHOP_ITEM(10002));  // outfits do not count
    EXPECT_EQ(stored("xmission_0"), 1);
    shop()->set_item_purchase(SHOP_ITEM(17));
    EXPECT_EQ(stored("xmission_0"), 2);

    shop()->set_item_purchase(SHOP_ITEM(10001));
    shop()->set_item_purchase(SHOP_ITEM(1));
    EXPECT_EQ(stored("xmission_0"), 2);
}

// The logged count includes the starting item and the one just bought: gun 4 plus gun 10 gives 2.
// Consent affects the logging and not the purchase, so gun 17, bought without it, is part of the 4
// logged for gun 60.
TEST_F(ShopStateTest, PurchasesLogTheCountOwnedOfTheirKindOnlyWithConsent) {
    auto device = std::make_shared<ScriptedNativeHelper>();
    PlatformManager::setNativeHelper(device);
    struct Step { bool consent; int buy; const char* logged; };  // "" = nothing logged
    const Step steps[] = {
        {true, 10, "logEvent GUNS|UNLOCKED_COUNT|2|0"},
        {true, 10002, "logEvent OUTFITS|UNLOCKED_COUNT|2|0"},
        {true, 10, "logEvent GUNS|UNLOCKED_COUNT|2|0"},  // owned already: logged again
        {false, 17, ""},
        {false, 10003, ""},
        {true, 60, "logEvent GUNS|UNLOCKED_COUNT|4|0"},
        {true, 0, ""},                                    // no item
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("buy " + std::to_string(s.buy));
        device->optedIn = s.consent;
        // Calls recorded for the previous step must go first, or an old log line would be taken
        // for one of this step.
        device->clearCalls();
        shop()->set_item_purchase(SHOP_ITEM(s.buy));
        std::vector<std::string> logged;
        // Other calls to the device are passed over, so the test depends on the log lines alone.
        for (const std::string& call : device->calls())
            if (call.rfind("logEvent ", 0) == 0) logged.push_back(call);
        EXPECT_EQ(logged, *s.logged ? std::vector<std::string>{s.logged} : std::vector<std::string>{});
    }
    PlatformManager::setNativeHelper(nullptr);
}

// Lists up to 13 have a fixed content and size, of which five are checked here. From 14 on, five
// different bosses are drawn from 20000 to 20059, so only the size, the range and the absence of
// repeats can be tested.
TEST_F(ShopStateTest, BlackListsFollowTheFixedOrderThenFiveRandomBosses) {
    struct Case { int list; std::vector<int> bosses; };
    const Case fixed[] = {
        {2, {20007, 20019, 20003}},
        {3, {20008, 20027, 20023, 20010}},
        {4, {20017, 20011, 20029, 20021, 20004}},
        {7, {20059, 20025, 20042, 20002, 20053}},
        {13, {20055, 20013, 20049, 20050, 20058}},
    };
    int list = 1;
    for (const Case& c : fixed) {
        // Lists can only be reached one after another, so the ones between two rows are generated
        // and passed over: from 4 to 7 takes three calls.
        while (list < c.list) {
            shop()->generate_new_black_list_items();
            ++list;
        }
        EXPECT_EQ(shop()->get_current_blacklist_num(), c.list);
        EXPECT_EQ(boss_types(shop()->get_all_black_list_items()), c.bosses) << "list " << c.list;
    }
    for (int k = 14; k <= 20; ++k) {
        shop()->generate_new_black_list_items();
        const std::vector<int> bosses = boss_types(shop()->get_all_black_list_items());
        ASSERT_EQ(bosses.size(), 5u) << "list " << k;
        EXPECT_EQ(std::set<int>(bosses.begin(), bosses.end()).size(), 5u) << "list " << k;
        for (int boss : bosses) {
            EXPECT_GE(boss, 20000);
            EXPECT_LE(boss, 20059);
        }
    }
    const auto before = boss_types(shop()->get_all_black_list_items());
    relaunch();
    EXPECT_EQ(shop()->get_current_blacklist_num(), 20);
    // A drawn list has to come back from the record. Drawing it again on load would give the
    // player other bosses, and would most likely differ from the list kept before the relaunch.
    EXPECT_EQ(boss_types(shop()->get_all_black_list_items()), before);
}

// List order decides, not the order of defeats: with 20006 beaten first, the next boss is still
// 20000. When all three are beaten the shop still returns one of them, so a caller gets a boss in
// that state too.
TEST_F(ShopStateTest, NextBossIsTheFirstNotDefeated) {
    struct Case { std::vector<int> defeat; std::set<int> expected; };
    const Case cases[] = {
        {{}, {20000}},
        {{20000}, {20006}},
        {{20000, 20006}, {20031}},
        {{20006}, {20000}},
        {{20000, 20006, 20031}, {20000, 20006, 20031}},  // all defeated: any of the list
        {{20001}, {20000}},                               // not on the list: nothing changes
    };
    for (const Case& c : cases) {
        // An empty record makes the relaunch build the first list again, which clears the defeats
        // of the case before.
        write_record_raw("");
        relaunch();
        for (int boss : c.defeat) shop()->set_enemy_defeated(boss);
        // Repeated draws show that the answer stays the same while an undefeated boss is left; a
        // random pick would soon return another one.
        for (int draw = 0; draw < 30; ++draw) {
            const int boss = shop()->get_available_boss();
            EXPECT_TRUE(c.expected.count(boss)) << boss;
        }
    }
}

// An unknown boss changes no entry, but the call still saves. Removing the file first makes that
// visible, as only a new save can bring it back.
TEST_F(ShopStateTest, DefeatingABossNotOnTheListLeavesItAsItIsButStillSaves) {
    const auto before = shop()->get_all_black_list_items();
    ASSERT_TRUE(velvo_test::waitForFileWrites());
    std::filesystem::remove(record_path());
    shop()->set_enemy_defeated(20059);
    // The save is written in the background, so without this wait the file might not exist yet
    // when it is looked for.
    ASSERT_TRUE(velvo_test::waitForFileWrites());
    EXPECT_TRUE(std::filesystem::exists(record_path()));
    const auto after = shop()->get_all_black_list_items();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& entry : after) EXPECT_FALSE(entry.defeated);
}
