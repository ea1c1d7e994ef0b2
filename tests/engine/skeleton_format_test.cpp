// Skeleton files: both forms read to the same data, scale applies to lengths
// only, and anything malformed, truncated or corrupt gives no data and one log
// line without crashing.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/platform_testing.h"
#include "engine/skeleton_fixture.h"

namespace {

using namespace skeleton_test;
using velvo_test::LogCapture;

std::vector<uint8_t> probeBinary() { return ve::writeSkeletonBinary(*probeData()); }

// Replaces the closing checksum so that a damaged body reaches the parser.
void resign(std::vector<uint8_t>& bytes) {
    const uint32_t crc = ve::skeletonChecksum(bytes.data(), bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

TEST(SkeletonFormat, HandWrittenJsonReadsAsWritten) {
    const ve::SkeletonDataPtr data = probeData();
    ASSERT_TRUE(data);
    const ve::SkeletonData& d = *data;
    EXPECT_EQ(d.name, "probe");
    ASSERT_EQ(d.bones.size(), 4u);
    EXPECT_EQ(d.bones[d.findBone("arm")].parent, d.findBone("root"));
    EXPECT_EQ(d.bones[d.findBone("beam")].aim, d.findBone("target"));
    EXPECT_EQ(d.slots[d.findSlot("hand")].color, ve::Color4B(255, 255, 255, 128));
    EXPECT_EQ(d.slots[d.findSlot("tip")].blend, ve::BlendMode::Additive);
    // An attachment without "region" shows the region of its own name.
    EXPECT_EQ(d.skins[0].find(d.findSlot("body"), "square")->region, "square");
    // Event keys take the event's values unless they give their own.
    const ve::Animation* shot = d.findAnimation("shot");
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->events.size(), 2u);
    EXPECT_EQ(shot->events[0].intValue, 3);
    EXPECT_EQ(shot->events[0].stringValue, "bang");
    EXPECT_EQ(shot->events[1].intValue, 9);
    // An attachment key of null hides the slot.
    const ve::Animation* loop = d.findAnimation("loop");
    EXPECT_EQ(loop->slots[0].attachment[1].attachment, "");
}

TEST(SkeletonFormat, BothFormsReadBackEqual) {
    const ve::SkeletonDataPtr original = probeData();
    ASSERT_TRUE(original);
    const std::string json = ve::writeSkeletonJson(*original);
    const std::vector<uint8_t> binary = ve::writeSkeletonBinary(*original);
    const ve::SkeletonDataPtr fromJson = ve::readSkeletonJson(json, nullptr, 1.0f, "json");
    const ve::SkeletonDataPtr fromBinary = ve::readSkeletonBinary(binary.data(), binary.size(), nullptr, 1.0f, "skel");
    ASSERT_TRUE(fromJson);
    ASSERT_TRUE(fromBinary);
    EXPECT_TRUE(*fromJson == *original);
    EXPECT_TRUE(*fromBinary == *original);
    EXPECT_LT(binary.size(), json.size()) << "the compact form should be smaller";
}

TEST(SkeletonFormat, ScaleMultipliesLengthsNotAnglesOrScaleKeys) {
    const ve::SkeletonDataPtr one = probeData(1.0f), half = probeData(0.5f);
    ASSERT_TRUE(one && half);
    const int arm = one->findBone("arm"), beam = one->findBone("beam"), body = one->findSlot("body");
    EXPECT_FLOAT_EQ(half->bones[arm].x, one->bones[arm].x * 0.5f);
    EXPECT_FLOAT_EQ(half->bones[arm].rotation, one->bones[arm].rotation);
    EXPECT_FLOAT_EQ(half->bones[beam].length, one->bones[beam].length * 0.5f);
    EXPECT_FLOAT_EQ(half->skins[0].slots[body][0].width, one->skins[0].slots[body][0].width * 0.5f);
    const ve::BoneTimeline& moveOne = one->findAnimation("shot")->bones[0];
    const ve::BoneTimeline& moveHalf = half->findAnimation("shot")->bones[0];
    EXPECT_FLOAT_EQ(moveHalf.translate[1].value.x, moveOne.translate[1].value.x * 0.5f);
    EXPECT_FLOAT_EQ(moveHalf.rotate[1].value, moveOne.rotate[1].value);
    EXPECT_FLOAT_EQ(half->findAnimation("grow")->bones[0].scale[1].value.y,
                    one->findAnimation("grow")->bones[0].scale[1].value.y);
}

// Every cut of a compact file and every damaged byte is refused with one line.
TEST(SkeletonFormat, TruncatedOrDamagedCompactFileGivesNoDataAndOneLine) {
    const std::vector<uint8_t> good = probeBinary();
    for (std::size_t size = 0; size < good.size(); ++size) {
        LogCapture log;
        EXPECT_FALSE(ve::readSkeletonBinary(good.data(), size, nullptr, 1.0f, "cut")) << "cut at " << size;
        EXPECT_EQ(log.lines.size(), 1u) << "cut at " << size << ":\n" << log.all();
    }
    for (std::size_t offset = 0; offset < good.size(); ++offset)
        for (uint8_t mask : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = good;
            bad[offset] ^= mask;
            LogCapture log;
            EXPECT_FALSE(ve::readSkeletonBinary(bad.data(), bad.size(), nullptr, 1.0f, "flip"))
                << "byte " << offset << " ^ " << int(mask);
            EXPECT_EQ(log.lines.size(), 1u) << log.all();
        }
}

// With the checksum made to match, damage reaches the parser itself: it must
// never read out of bounds (run under the sanitizers) and either refuse with
// one line or produce data that passed every check.
TEST(SkeletonFormat, DamagedBodyWithMatchingChecksumNeverCrashes) {
    const std::vector<uint8_t> good = probeBinary();
    std::mt19937 random(7);
    int refused = 0;
    for (std::size_t offset = 5; offset + 4 < good.size(); ++offset)
        for (int round = 0; round < 4; ++round) {
            std::vector<uint8_t> bad = good;
            bad[offset] = static_cast<uint8_t>(random());
            if (round >= 2) bad[random() % (bad.size() - 9) + 5] ^= static_cast<uint8_t>(1u << (random() % 8));
            resign(bad);
            LogCapture log;
            const ve::SkeletonDataPtr data = ve::readSkeletonBinary(bad.data(), bad.size(), nullptr, 1.0f, "fuzz");
            EXPECT_EQ(log.lines.size(), data ? 0u : 1u) << log.all();
            refused += !data;
        }
    EXPECT_GT(refused, 0);
    // A cut body that is re-signed is still caught by the parser.
    for (std::size_t size = 10; size < good.size(); ++size) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + size);
        resign(cut);
        LogCapture log;
        EXPECT_FALSE(ve::readSkeletonBinary(cut.data(), cut.size(), nullptr, 1.0f, "cut")) << size;
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

TEST(SkeletonFormat, TruncatedOrDamagedJsonGivesNoDataAndOneLine) {
    const std::string good = ve::writeSkeletonJson(*probeData());
    for (std::size_t size = 0; size < good.size(); size += 7) {
        LogCapture log;
        EXPECT_FALSE(ve::readSkeletonJson(std::string_view(good).substr(0, size), nullptr, 1.0f, "cut")) << size;
        EXPECT_EQ(log.lines.size(), 1u) << log.all();
    }
    // A damaged character may still leave valid JSON (a changed digit): then
    // the data must pass every check; otherwise one line.
    std::mt19937 random(11);
    for (std::size_t offset = 0; offset < good.size(); ++offset) {
        std::string bad = good;
        bad[offset] = static_cast<char>(random() % 96 + 32);
        LogCapture log;
        const ve::SkeletonDataPtr data = ve::readSkeletonJson(bad, nullptr, 1.0f, "flip");
        EXPECT_EQ(log.lines.size(), data ? 0u : 1u) << "offset " << offset << ": " << log.all();
    }
}

// Replaces the first occurrence of `from` in the probe's text.
std::string probeWith(const std::string& from, const std::string& to) {
    std::string text = probeJson();
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(SkeletonFormat, MalformedJsonIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;  // part of the log line
    };
    const Case cases[] = {
        {"not JSON", "{\"format\":", "not JSON"},
        {"other format", probeWith("\"velvo-skeleton\"", "\"other\""), "format"},
        {"newer version", probeWith("\"version\": 1", "\"version\": 2"), "format"},
        {"unknown parent", probeWith("\"parent\": \"root\", \"x\": 10", "\"parent\": \"hip\""), "unknown bone \"hip\""},
        {"parent after child", probeWith("{\"name\": \"root\"}", "{\"name\": \"root\", \"parent\": \"arm\"}"),
         "unknown bone \"arm\""},
        {"repeated bone", probeWith("{\"name\": \"root\"},", "{\"name\": \"root\"}, {\"name\": \"root\"},"),
         "repeated bone"},
        {"slot without bone", probeWith("\"bone\": \"arm\", ", ""), "has no bone"},
        {"number as text", probeWith("\"length\": 100", "\"length\": \"100\""), "not a number"},
        {"infinite number", probeWith("\"length\": 100", "\"length\": 1e39"), "bad number"},
        {"colour part too big", probeWith("[255, 255, 255, 128]", "[255, 255, 255, 300]"), "0..255"},
        {"keys out of order", probeWith("[[0, 0, 0], [0.99, 20, 0]]", "[[1, 0, 0], [0.5, 20, 0]]"), "bad bone keys"},
        {"key too short", probeWith("[[0, 0], [0.5, 90]]", "[[0, 0], [0.5]]"), "wrong length"},
        {"unknown event", probeWith("\"name\": \"kill\"}", "\"name\": \"boom\"}"), "unknown event"},
        {"unknown blend", probeWith("\"additive\"", "\"glow\""), "unknown blend"},
        {"first skin not default", probeWith("\"name\": \"default\"", "\"name\": \"plain\""), "default"},
        {"negative duration", probeWith("\"duration\": 0.4", "\"duration\": -1"), "bad duration"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(ve::readSkeletonJson(c.text, nullptr, 1.0f, "case")) << c.what;
        ASSERT_EQ(log.lines.size(), 1u) << c.what << ":\n" << log.all();
        EXPECT_NE(log.lines[0].find(c.reason), std::string::npos) << c.what << ": " << log.lines[0];
    }
}

TEST(SkeletonFormat, FilesOnDisk) {
    velvo_test::TempFolder folder;
    std::vector<uint8_t> damaged = probeBinary();
    damaged.resize(damaged.size() / 2);
    velvo_test::writeFile(folder.path() + "half.skel", std::string(damaged.begin(), damaged.end()));
    velvo_test::writeFile(folder.path() + "empty.json", "");
    const std::vector<uint8_t> good = probeBinary();
    velvo_test::writeFile(folder.path() + "probe.skel", std::string(good.begin(), good.end()));
    for (const char* file : {"half.skel", "empty.json"}) {
        LogCapture log;
        EXPECT_FALSE(ve::loadSkeletonData(folder.path() + file, "")) << file;
        EXPECT_EQ(log.lines.size(), 1u) << file << ":\n" << log.all();
    }
    EXPECT_FALSE(ve::loadSkeletonData(folder.path() + "missing.skel", ""));
    // The extension picks the reader; the atlas is resolved when given.
    const ve::SkeletonDataPtr loaded = ve::loadSkeletonData(folder.path() + "probe.skel", fixturePath("probe.atlas"));
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->atlas);
    EXPECT_EQ(loaded->skins[0].find(loaded->findSlot("tip"), "tip")->regionIndex, loaded->atlas->findRegion("dot"));
    ve::TextureCache::getInstance()->removeAllTextures();
    ve::AutoreleasePool::current().drain();  // the atlas's pictures were autoreleased when made
}

TEST(SkeletonAtlasText, ReadsPagesAndRegionsAndRefusesBadLines) {
    const auto atlas = ve::SkeletonAtlas::parse("# c\npage a.png 64 32\nregion r 32 0 16 8\n\npage b.png 8 8\nregion s 0 0 8 8\n", "ok");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getRegions().size(), 2u);
    const ve::SkeletonAtlas::Region& r = atlas->getRegions()[atlas->findRegion("r")];
    EXPECT_EQ(r.page, 0);
    EXPECT_FLOAT_EQ(r.u0, 0.5f);
    EXPECT_FLOAT_EQ(r.v1, 0.25f);
    EXPECT_EQ(atlas->getRegions()[atlas->findRegion("s")].page, 1);

    const std::string bad[] = {
        "",                                          // no page
        "region r 0 0 1 1\npage a.png 4 4\n",        // region before its page
        "page a.png 4\n",                            // missing size
        "page a.png 0 4\n",                          // empty page
        "page a.png 4 4\nregion r 2 2 3 3\n",        // outside the page
        "page a.png 4 4\nregion r 0 0 -1 1\n",       // negative size
        "page a.png 4 4\nregion r 0 0 1 1x\n",       // not a number
        "page a.png 4 4\nregion r 0 0 1 1\nregion r 1 1 1 1\n",  // repeated name
        "picture a.png 4 4\n",                       // unknown line
        // Found by fuzzing: a name that would not survive being written out
        // again, and a rectangle whose right edge passes the int range.
        std::string("page a\0b.png 4 4\n", 17),
        "page a.png 4 4\nregion r\x01 0 0 1 1\n",
        "page a.png 4 4\nregion r 2147483647 0 1 1\n",
    };
    for (const std::string& text : bad) {
        LogCapture log;
        EXPECT_FALSE(ve::SkeletonAtlas::parse(text, "bad")) << text;
        EXPECT_EQ(log.lines.size(), 1u) << text;
    }
}

TEST(SkeletonAtlasText, WrittenTextReadsBackWhateverTheNamesLength) {
    const std::string longName(700, 'n');
    const auto atlas = ve::SkeletonAtlas::parse("page " + longName + ".png 64 32\nregion " + longName + " 1 2 3 4\n", "long");
    ASSERT_TRUE(atlas);
    const auto again = ve::SkeletonAtlas::parse(ve::SkeletonAtlas::write(atlas->getPages(), atlas->getRegions()), "again");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getPages()[0].file, longName + ".png");
    ASSERT_EQ(again->getRegions().size(), 1u);
    EXPECT_EQ(again->getRegions()[0].name, longName);
    EXPECT_EQ(again->getRegions()[0].height, 4);
}

} // namespace
