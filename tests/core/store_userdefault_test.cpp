// The game's scrambled view of the settings store.
#include "engine/platform_testing.h"

#include <optional>

#include "core/SPEncryption.h"
#include "core/SPUserDefault.h"

namespace {

using ScrambledStore = velvo_test::GameServicesTest;

// Looks the instance up on each call, so no test holds a reference of its own across
// ve::UserDefault::reset().
SPUserDefault& game() { return *SPUserDefault::getInstance(); }
ve::UserDefault& engine() { return *ve::UserDefault::getInstance(); }
// The tests compare scrambled texts for equality and look keys up by them, so the same text has to
// scramble to the same result each time.
std::string scrambled(const std::string& text) { return SPEncryption::encryptString(text); }

// What the engine's store holds under the scrambled key name, if anything.
std::optional<std::string> storedText(const std::string& key) {
    // Nothing comes back only when the key is missing. An entry that exists but holds empty text
    // comes back as whatever decryptString makes of it, which lets a test tell "not written" from
    // "written empty".
    std::string k = scrambled(key);
    if (!engine().hasKey(k)) return std::nullopt;
    return SPEncryption::decryptString(engine().getStringForKey(k));
}

// Records every report a getter makes.
struct Reports {
    // A list rather than a single flag, so a report that is missing or made twice fails the
    // comparison as surely as a wrong one.
    std::vector<bool> seen;
    SPUserDefault::Report callback() {
        // The lambda holds a pointer to this object, so the Reports must outlive every getter call
        // that is given the callback.
        return [this](bool readable) { seen.push_back(readable); };
    }
};

TEST_F(ScrambledStore, KeysAndValuesReachTheStoreOnlyScrambled) {
    game().setIntegerForKey("coins", 1250);
    game().setStringForKey("name", "gunman");
    // The key is scrambled as well as the value, so asking the engine for the plain name finds
    // nothing.
    EXPECT_FALSE(engine().hasKey("coins"));
    EXPECT_EQ(engine().getStringForKey(scrambled("coins")), scrambled("1250"));
    EXPECT_EQ(engine().getStringForKey(scrambled("name")), scrambled("gunman"));
    // Pending settings have to be in UserDefault.xml before it is read. Otherwise the three
    // searches below could find nothing simply because nothing was written yet.
    ASSERT_TRUE(engine().flush());
    const std::string file = velvo_test::readFile(inFolder("UserDefault.xml"));
    EXPECT_EQ(file.find("coins"), std::string::npos);
    EXPECT_EQ(file.find("1250"), std::string::npos);
    EXPECT_EQ(file.find("gunman"), std::string::npos);
    // Both values must also be found after the engine store is reset, not just through the
    // instance that took the writes.
    ve::UserDefault::reset();
    EXPECT_EQ(game().getIntegerForKey("coins", 0), 1250);
    EXPECT_EQ(game().getStringForKey("name", ""), "gunman");
}

TEST_F(ScrambledStore, AValueReadsWithWhicheverGetterIsUsed) {
    // One setter writes and all four getters read. A bool is true only for the exact text "1", so
    // 7, "01" and "true" read as false. Numbers take the longest leading part that fits: "
    // 3.25e1x" gives the int 3, stopping at the point, and the float 32.5, using the exponent.
    // Floats are stored with six decimals, so 1e-7 becomes "0.000000" and reads back as 0.
    struct Case {
        const char* what;
        std::function<void()> write;
        const char* text;
        bool asBool;
        int asInt;
        float asFloat;
    } cases[] = {
        {"integer 7", [] { game().setIntegerForKey("v", 7); }, "7", false, 7, 7.f},
        {"integer 1", [] { game().setIntegerForKey("v", 1); }, "1", true, 1, 1.f},
        {"integer min", [] { game().setIntegerForKey("v", -2147483647 - 1); }, "-2147483648", false, -2147483647 - 1, -2147483648.f},
        {"float 1.5", [] { game().setFloatForKey("v", 1.5f); }, "1.500000", false, 1, 1.5f},
        {"float -0.25", [] { game().setFloatForKey("v", -0.25f); }, "-0.250000", false, 0, -0.25f},
        {"float 1e-7", [] { game().setFloatForKey("v", 1e-7f); }, "0.000000", false, 0, 0.f},
        {"bool true", [] { game().setBoolForKey("v", true); }, "1", true, 1, 1.f},
        {"bool false", [] { game().setBoolForKey("v", false); }, "0", false, 0, 0.f},
        {"string 12abc", [] { game().setStringForKey("v", "12abc"); }, "12abc", false, 12, 12.f},
        {"string spaced", [] { game().setStringForKey("v", " 3.25e1x"); }, " 3.25e1x", false, 3, 32.5f},
        {"string word", [] { game().setStringForKey("v", "true"); }, "true", false, 0, 0.f},
        {"string 01", [] { game().setStringForKey("v", "01"); }, "01", false, 1, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        // Leaves the store with no pending change, so the isDirty check at the end of the round
        // can only be tripped by the getters.
        ASSERT_TRUE(engine().flush());
        Reports reports;
        EXPECT_EQ(game().getStringForKey("v", "d", reports.callback()), c.text);
        // The default is the opposite of the expected value, so a getter that fell back to it
        // would fail. The 99 given to the number getters does the same job, as no row expects it.
        EXPECT_EQ(game().getBoolForKey("v", !c.asBool, reports.callback()), c.asBool);
        EXPECT_EQ(game().getIntegerForKey("v", 99, reports.callback()), c.asInt);
        EXPECT_EQ(game().getFloatForKey("v", 99.f, reports.callback()), c.asFloat);
        // Four getters ran, so exactly four reports are expected, and a text that is no number,
        // such as "true", still counts as readable.
        EXPECT_EQ(reports.seen, std::vector<bool>(4, true));
        EXPECT_FALSE(engine().isDirty()) << "reading a readable value writes nothing";
    }
}

TEST_F(ScrambledStore, AbsentKeysReportAndWriteAsTheirTypeDemands) {
    // An empty `written` means the getter must leave no entry behind, while a `written` of ""
    // means it must leave an entry with empty text. The two are different results for storedText.
    struct Case {
        const char* what;
        std::function<std::string(const SPUserDefault::Report&)> read;  // the result as text
        std::string expected;
        bool reported;
        std::optional<std::string> written;
    } cases[] = {
        // The scrambled default text reads back, so the value counts as readable.
        {"integer", [](auto& r) { return std::to_string(game().getIntegerForKey("k", 5, r)); }, "5", true, std::nullopt},
        {"float", [](auto& r) { return std::to_string(game().getFloatForKey("k", 2.5f, r)); }, "2.500000", true, std::nullopt},
        {"string", [](auto& r) { return game().getStringForKey("k", "dflt", r); }, "dflt", true, std::nullopt},
        // The empty default scrambles to nothing: unreadable, written as an empty entry.
        {"empty string", [](auto& r) { return game().getStringForKey("k", "", r); }, "", false, ""},
        // Bools ask without a default: unreadable, the default is written at once.
        {"bool true", [](auto& r) { return std::to_string(game().getBoolForKey("k", true, r)); }, "1", false, "1"},
        {"bool false", [](auto& r) { return std::to_string(game().getBoolForKey("k", false, r)); }, "0", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one key and some of them store an entry, so it is cleared first. The
        // assertion after it makes sure the getter really starts from an absent key.
        game().removeValue("k");
        ASSERT_FALSE(storedText("k"));
        Reports reports;
        EXPECT_EQ(c.read(reports.callback()), c.expected);
        EXPECT_EQ(reports.seen, std::vector<bool>{c.reported});
        EXPECT_EQ(storedText("k"), c.written);
        // An empty Report must be accepted. For the rows that wrote something this second call
        // finds an entry instead of an absent key, and the result must still be the same.
        EXPECT_EQ(c.read({}), c.expected) << "no report given";
    }
}

TEST_F(ScrambledStore, UnreadableValuesAreReplacedByTheDefault) {
    // The values go into the engine store directly, since the game's setters would scramble them
    // again. The last row keeps only the first 10 characters of a valid scrambled text.
    struct Case {
        const char* what;
        std::string storedValue;  // under the scrambled key, as the store holds it
    } cases[] = {
        {"non-ASCII letters", scrambled("caf\xc3\xa9")},
        {"empty text", ""},
        {"too short", "KAKA"},
        {"cut in the first block", scrambled("12345").substr(0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine().setStringForKey(scrambled("coins"), c.storedValue);
        // Sits beside the unreadable entry to show that the getter clears the plain name too, and
        // does not take its value from there.
        engine().setStringForKey("coins", "a plain entry from an old version");
        Reports reports;
        EXPECT_EQ(game().getIntegerForKey("coins", 30, reports.callback()), 30);
        EXPECT_EQ(reports.seen, std::vector<bool>{false});
        EXPECT_FALSE(engine().hasKey("coins")) << "the plain-named entry is deleted";
        // The default is not just returned but stored in scrambled form, replacing the unreadable
        // text.
        EXPECT_EQ(storedText("coins"), "30");
    }
    // The string getter follows the same rule, here with accented letters as the value and without
    // a report.
    engine().setStringForKey(scrambled("name"), scrambled("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(game().getStringForKey("name", "player"), "player");
    EXPECT_EQ(storedText("name"), "player");
}

TEST_F(ScrambledStore, RemoveValueDeletesOnlyTheScrambledEntry) {
    game().setIntegerForKey("score_3", 10);
    // Both entries now exist side by side, one under the scrambled name and one under the plain
    // name.
    engine().setStringForKey("score_3", "plain");
    game().removeValue("score_3");
    EXPECT_FALSE(storedText("score_3"));
    // Checked before any getter runs, because a getter can itself delete a plain-named entry, as
    // the test above shows.
    EXPECT_EQ(engine().getStringForKey("score_3"), "plain");
    game().removeValue("never stored");  // harmless
    EXPECT_EQ(game().getIntegerForKey("score_3", -1), -1);
}

// A value written by another build, edited by hand or simply grown too large
// reads as the nearest value the type can hold, never as a wrapped one.
TEST_F(ScrambledStore, StoredIntegersHoldAtTheTypesLimits) {
    // 99999999999 fits 64 bits but not an int, so the two getters must differ on it, while the
    // 24-digit rows pass both limits. The lowest values are written as a subtraction because C++
    // has no negative literals and the positive number would not fit the type.
    const struct {
        const char* text;
        int asInt;
        long long asInt64;
    } cases[] = {
        {"99999999999", 2147483647, 99999999999LL},
        {"-99999999999", -2147483647 - 1, -99999999999LL},
        {"2147483648", 2147483647, 2147483648LL},
        {"-2147483649", -2147483647 - 1, -2147483649LL},
        {"999999999999999999999999", 2147483647, 9223372036854775807LL},
        {"-999999999999999999999999", -2147483647 - 1, -9223372036854775807LL - 1},
        {"  -12abc", -12, -12},
        {"x7", 0, 0},
    };
    for (const auto& c : cases) {
        engine().setStringForKey(scrambled("coins"), scrambled(c.text));
        // The default 5 must not appear for any row: text without a leading number, such as "x7",
        // is present and readable, so it reads as 0.
        EXPECT_EQ(game().getIntegerForKey("coins", 5), c.asInt) << c.text;
        EXPECT_EQ(game().getInteger64ForKey("coins", 5), c.asInt64) << c.text;
        // The same text goes unscrambled into the engine store, whose own getters must stop at the
        // same limits as the game's.
        engine().setStringForKey("plain", c.text);
        EXPECT_EQ(engine().getIntegerForKey("plain", 5), c.asInt) << c.text << " (engine store)";
        EXPECT_EQ(engine().getInteger64ForKey("plain", 5), c.asInt64) << c.text << " (engine store)";
    }
    game().setInteger64ForKey("start", 4102444800LL);  // 2100
    EXPECT_EQ(game().getInteger64ForKey("start", 0), 4102444800LL);
    EXPECT_EQ(game().getIntegerForKey("start", 0), 2147483647) << "an int reader sees the limit";
}

} // namespace
