// Numbers in outside JSON: the texts that crashed the library's
// full-precision reader (or made it compute out of range) read or are refused
// cleanly, and every skeleton of the pack reads the same numbers through our
// reader as through the full-precision one.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <rapidjson/document.h>

#include "engine/platform/JsonText.h"
#include "engine/platform_testing.h"
#include "engine/skeleton/SkeletonIO.h"

namespace {

namespace fs = std::filesystem;
using velvo_test::LogCapture;
using velvo_test::readFile;

const std::string kFixtures = std::string(VELVO_TEST_FIXTURES) + "/json/";

TEST(JsonNumbers, ReproducersOfTheNumberReaderReadOrAreRefusedCleanly) {
    const struct {
        const char* file;
        bool reads;          // false: refused with one log line
        const char* reason;  // part of the refusal
    } cases[] = {
        {"number_351_bytes.json", false, "longer than 40 characters"},
        {"number_0E60.json", true, ""},
        {"number_zero_point_23_zeros.json", true, ""},
        {"number_many_zeros_then_exponent.json", false, "Number too big"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = readFile(kFixtures + c.file);
        ASSERT_FALSE(text.empty());
        rapidjson::Document document;
        std::string why;
        ASSERT_EQ(ve::parseJsonText(text, document, &why), c.reads) << why;
        if (c.reads) {
            EXPECT_EQ(document["bones"][0]["x"].GetDouble(), 0.0) << "every one of them is a zero";
        } else {
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        }
        LogCapture log;
        ve::SkeletonDataPtr skeleton = ve::readSkeletonJson(text, nullptr, 1.0f, c.file);
        if (!c.reads) {
            EXPECT_EQ(skeleton, nullptr);
            ASSERT_EQ(log.lines.size(), 1u) << log.all();
            EXPECT_NE(log.lines[0].find(c.file), std::string::npos) << log.lines[0];
        }
    }
}

bool sameNumbers(const rapidjson::Value& a, const rapidjson::Value& b, int& doublesApart) {
    if (a.GetType() != b.GetType()) return false;
    if (a.IsNumber()) {
        doublesApart += a.GetDouble() != b.GetDouble();
        return static_cast<float>(a.GetDouble()) == static_cast<float>(b.GetDouble());
    }
    if (a.IsArray()) {
        if (a.Size() != b.Size()) return false;
        for (rapidjson::SizeType i = 0; i < a.Size(); ++i)
            if (!sameNumbers(a[i], b[i], doublesApart)) return false;
    }
    if (a.IsObject()) {
        if (a.MemberCount() != b.MemberCount()) return false;
        for (auto m = a.MemberBegin(), n = b.MemberBegin(); m != a.MemberEnd(); ++m, ++n)
            if (m->name != n->name || !sameNumbers(m->value, n->value, doublesApart)) return false;
    }
    return true;
}

// The skeletons keep floats: the reader without the full-precision path must
// give every one of them the same float.
TEST(JsonNumbers, PackSkeletonsReadTheSameFloatsAsWithFullPrecision) {
    int files = 0, doublesApart = 0;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(VELVO_DEFAULT_RESOURCES) + "/spine")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        const std::string text = readFile(entry.path());
        rapidjson::Document full, ours;
        full.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
        ASSERT_FALSE(full.HasParseError());
        ASSERT_TRUE(ve::parseJsonText(text, ours));
        EXPECT_TRUE(sameNumbers(full, ours, doublesApart));
        ++files;
    }
    EXPECT_GE(files, 10);
    std::cout << files << " pack skeletons; numbers whose double differs (float equal): " << doublesApart << "\n";
}

} // namespace
