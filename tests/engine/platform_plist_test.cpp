// The property-list reader and point strings.
#include "engine/platform_testing.h"

#include "engine/platform/Value.h"

using velvo_test::LogCapture;
using ve::Value;

namespace {

// The build supplies VELVO_TEST_FIXTURES as text naming the fixtures folder.
const std::string kFixture = std::string(VELVO_TEST_FIXTURES) + "/platform/nested.plist";

TEST(PlistReader, ReadsNestedDictionariesArraysAndScalars) {
    LogCapture log;
    ve::ValueMap root = ve::readPlistFile(kFixture);
    EXPECT_TRUE(log.lines.empty()) << log.all();
    // The four keys are metadata, bodies, empty and "note & text"; each is visited below.
    ASSERT_EQ(root.size(), 4u);

    const ve::ValueMap& metadata = root["metadata"].asValueMap();
    // Types are checked along with numbers because the accessors convert: a value stored under the
    // wrong type could still give the expected number.
    EXPECT_EQ(metadata.at("format").getType(), Value::Type::Integer);
    EXPECT_EQ(metadata.at("format").asInt(), 1);
    EXPECT_EQ(metadata.at("ratio").getType(), Value::Type::Float);
    EXPECT_FLOAT_EQ(metadata.at("ratio").asFloat(), 32.5f);

    const ve::ValueMap& gun = root["bodies"].asValueMap().at("gun_3").asValueMap();
    // The format has no point type, so points are stored as text and go through pointFromString.
    EXPECT_EQ(ve::pointFromString(gun.at("anchorpoint").asString()), ve::Vec2(0.25f, 0.75f));
    const ve::ValueVector& fixtures = gun.at("fixtures").asValueVector();
    // Sizes are asserted before indexing, so a short array ends the test instead of being read
    // past its end.
    ASSERT_EQ(fixtures.size(), 2u);

    const ve::ValueMap& polygon = fixtures[0].asValueMap();
    EXPECT_EQ(polygon.at("filter_groupIndex").asInt(), -2);
    EXPECT_EQ(polygon.at("isSensor").getType(), Value::Type::Bool);
    EXPECT_FALSE(polygon.at("isSensor").asBool());
    EXPECT_FLOAT_EQ(polygon.at("friction").asFloat(), 0.2f);
    EXPECT_EQ(polygon.at("fixture_type").asString(), "POLYGON");
    const ve::ValueVector& polygons = polygon.at("polygons").asValueVector();
    ASSERT_EQ(polygons.size(), 2u);
    // An empty array keeps its place in the list rather than being dropped.
    EXPECT_TRUE(polygons[1].asValueVector().empty());
    const ve::ValueVector& vertices = polygons[0].asValueVector();
    ASSERT_EQ(vertices.size(), 3u);
    const ve::Vec2 expected[] = {{-10.5f, 4}, {12, -3.25f}, {0, 9}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ve::pointFromString(vertices[i].asString()), expected[i]) << i;

    const ve::ValueMap& circle = fixtures[1].asValueMap();
    EXPECT_TRUE(circle.at("isSensor").asBool());
    EXPECT_FLOAT_EQ(circle.at("circle").asValueMap().at("radius").asFloat(), 6);
    EXPECT_EQ(ve::pointFromString(circle.at("circle").asValueMap().at("position").asString()), ve::Vec2(10, -2));

    // asString gives "" for a null value too, so only the type shows that the empty element was
    // stored as a string.
    EXPECT_EQ(root["empty"].getType(), Value::Type::String);
    EXPECT_EQ(root["empty"].asString(), "");
    // Both the key and the value hold characters that XML must escape, so this covers decoding in
    // either position.
    EXPECT_EQ(root["note & text"].asString(), "a <b> c");
}

TEST(PlistReader, MalformedInputGivesAnEmptyMapAndOneLogLine) {
    // The wrapping is kept correct so that each body below brings in its own fault.
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    const std::string tail = "</plist>";
    // One fault anywhere must empty the whole result. Numbers have to use up their full text and
    // fit the type: 12x is refused rather than read as 12, and 99999999999 lies beyond the int
    // limit of 2147483647.
    const char* bodies[] = {
        "",                                                        // nothing at all
        "<dict><key>a</key><integer>1</integer>",                  // cut off
        "<array><string>x</string></array>",                       // root not a dictionary
        "<dict><key>a</key></dict>",                               // key without value
        "<dict><string>x</string></dict>",                         // value without key
        "<dict><key>a</key><key>b</key><true/></dict>",            // two keys in a row
        "<dict><key>a</key><integer>12x</integer></dict>",         // not a number
        "<dict><key>a</key><integer>99999999999</integer></dict>", // out of range
        "<dict><key>a</key><real>nan</real></dict>",
        "<dict><key>a</key><real></real></dict>",
        "<dict><key>a</key><colour>red</colour></dict>",           // unknown element
        "<dict><key>a</key><array><dict><key>b</key></dict></array></dict>",  // fault deep inside
    };
    for (const char* body : bodies) {
        // A new capture for each body keeps the line count separate for each case.
        LogCapture log;
        EXPECT_TRUE(ve::readPlistString(head + body + tail).empty()) << body;
        EXPECT_EQ(log.lines.size(), 1u) << body << "\n" << log.all();
    }
    LogCapture log;
    EXPECT_TRUE(ve::readPlistString("not xml at all <<<").empty());
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(PlistReader, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // The elements are properly matched, about 1.5 million characters of them, so depth is the
    // only reason to refuse the text. A reader that called itself for each level without a limit
    // would run out of stack here.
    std::string xml = "<plist><dict><key>k</key>";
    for (int i = 0; i < 100000; ++i) xml += "<array>";
    for (int i = 0; i < 100000; ++i) xml += "</array>";
    xml += "</dict></plist>";
    LogCapture log;
    EXPECT_TRUE(ve::readPlistString(xml).empty());
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(PlistReader, MissingFileGivesAnEmptyMapAndOneLogLine) {
    // These tests have no fixture to reset the services, so misses counted earlier in the process
    // must be cleared for the exact count below to hold.
    ve::FileUtils::getInstance()->clearMisses();
    LogCapture log;
    EXPECT_TRUE(ve::readPlistFile("physics/not-there.plist").empty());
    EXPECT_EQ(log.lines.size(), 1u) << log.all();
    // The file layer counts the miss, and with the single log line above this means that the
    // reader adds no second message of its own.
    EXPECT_EQ(ve::FileUtils::getInstance()->getMissCount(), 1u);
    ve::FileUtils::getInstance()->clearMisses();
}

TEST(PointStrings, ParseTwoNumbersInBracesOrGiveZero) {
    // Parsing is all or nothing: "{1}" gives (0, 0), not (1, 0). Spaces around the braces and
    // numbers are accepted, other text after the closing brace is not. A caller cannot tell
    // refused text from a genuine zero point.
    struct Case {
        const char* text;
        ve::Vec2 expected;
    } cases[] = {
        {"{1, 2}", {1, 2}},
        {"{-3.5,4.25}", {-3.5f, 4.25f}},
        {"  { 1e2 , -0 }  ", {100, 0}},
        {"{0.0001,65536}", {0.0001f, 65536}},
        {"", {}},
        {"{1}", {}},
        {"{1, 2", {}},
        {"1, 2", {}},
        {"{1, 2} tail", {}},
        {"{a, b}", {}},
        {"{1, 2, 3}", {}},
        {"{{1,2},{3,4}}", {}},
        {"{inf, 1}", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ve::pointFromString(c.text), c.expected) << '"' << c.text << '"';
}

TEST(PlistValues, ConvertBetweenTypesWithoutFailing) {
    // Each row is one value seen through all four accessors. Fractions are cut off, so 2.5 and
    // "12.75" give 2 and 12. Text counts as true when it reads "true", while "12.75" is false
    // although its number is not zero.
    struct Case {
        Value value;
        bool asBool;
        int asInt;
        float asFloat;
        const char* asString;
    } cases[] = {
        {Value(), false, 0, 0, ""},
        {Value(true), true, 1, 1, "true"},
        {Value(-7), true, -7, -7, "-7"},
        {Value(2.5), true, 2, 2.5f, "2.5"},
        {Value(1e10), true, 0, 1e10f, "10000000000"},  // beyond int: 0, not undefined
        {Value(std::string("12.75")), false, 12, 12.75f, "12.75"},
        {Value(std::string("true")), true, 0, 0, "true"},
        {Value(ve::ValueVector{Value(1)}), false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        // Exact comparison works because every float in the table has an exact binary form, 1e10
        // included.
        EXPECT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
    // Asking a number for a container gives an empty one, so code reading nested data needs no
    // type check before each step.
    EXPECT_TRUE(Value(3).asValueMap().empty());
    EXPECT_TRUE(Value(3).asValueVector().empty());
}

} // namespace
