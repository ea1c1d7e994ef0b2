// Line widths without the shaper must be the shaper's own, for every font the
// game draws with, and a font the shaper places otherwise (synthetic bold
// widens every advance) must still measure as the shaper does.
#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/AllocationCount.h"
#include "engine/render/LineWidths.h"

namespace {

using ve::LineWidths;

// The two system fonts go in by fixed path, so a machine without them fails the tests' open
// assertions. Each entry of the resource folder is added whatever its extension, so a file there
// that SDL_ttf cannot open fails them too.
std::vector<std::string> fontFiles() {
    std::vector<std::string> files = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
    const std::filesystem::path pack = std::filesystem::path(VELVO_DEFAULT_RESOURCES) / "fonts";
    // With an error code to fill, a missing folder gives an empty range instead of an exception,
    // and the two system fonts are still tested.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(pack, error)) files.push_back(entry.path().string());
    return files;
}

int shaperWidth(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return w;
}

// Printable ASCII, digits with a counter's signs, and a few texts the shaper
// alone can measure.
std::vector<std::string> sampleTexts() {
    // A fixed seed makes mt19937 give the same sequence on every platform, so a text that fails
    // comes back on the next run.
    std::mt19937 random(7);
    std::vector<std::string> texts = {"x2", "+15", "HEADSHOT", "Wave 10", "AVAToffi", " lead", "trail ",
                                      "caf\xC3\xA9", "\xE2\x96\x88\xE2\x96\x88", "tab\there"};
    const std::string digits = "0123456789+x ";
    for (int i = 0; i < 400; ++i) {
        std::string text;
        const bool counter = i % 2 == 0;
        // Lengths run from 1 to 10, so no sample is empty. Even rounds pick from the 13 counter
        // characters, odd rounds from character codes 32 to 126.
        for (int n = 1 + int(random() % 10); n > 0; --n)
            text += counter ? digits[random() % digits.size()] : char(32 + random() % 95);
        texts.push_back(text);
    }
    return texts;
}

class LineWidthsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0) << TTF_GetError(); }

    // Fonts opened here are closed in TearDown(), which runs even when an ASSERT leaves the test
    // early. A LineWidths local to the test body is gone by then, so the fonts outlive it.
    TTF_Font* open(const std::string& file, int size) {
        TTF_Font* font = TTF_OpenFont(file.c_str(), size);
        if (font) fonts_.push_back(font);
        return font;
    }
    void TearDown() override {
        for (TTF_Font* font : fonts_) TTF_CloseFont(font);
    }

private:
    std::vector<TTF_Font*> fonts_;
};

TEST_F(LineWidthsTest, EveryTextMeasuresAsTheShaperMeasuresIt) {
    const std::vector<std::string> texts = sampleTexts();
    for (const std::string& file : fontFiles()) {
        // Ten fixed texts and 400 random ones at three sizes make 1230 comparisons per font, each
        // done three ways. ASSERT stops at the first mismatch instead of flooding the log.
        for (int size : {12, 26, 57}) {
            TTF_Font* font = open(file, size);
            ASSERT_NE(font, nullptr) << file << ": " << TTF_GetError();
            LineWidths widths;
            for (const std::string& text : texts) {
                const int expected = shaperWidth(font, text);
                ASSERT_EQ(widths.measure(font, text), expected) << file << " at " << size << ": \"" << text << '"';
                ASSERT_EQ(widths.trial(font, text), expected) << file << " at " << size << ": \"" << text << '"';
                // Again, from what was remembered or checked the first time.
                ASSERT_EQ(widths.measure(font, text), expected) << file << " at " << size << ": \"" << text << '"';
            }
        }
    }
}

TEST_F(LineWidthsTest, AFontTheShaperPlacesOtherwiseStillMeasuresAsTheShaper) {
    const std::vector<std::string> texts = sampleTexts();
    for (int style : {TTF_STYLE_BOLD, TTF_STYLE_ITALIC}) {
        TTF_Font* font = open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 30);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        TTF_SetFontStyle(font, style);
        TTF_Font* outlined = open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 30);
        ASSERT_NE(outlined, nullptr) << TTF_GetError();
        TTF_SetFontOutline(outlined, 2);
        // One object serves both fonts, which share file and size, so a width worked out for the
        // styled font must not answer for the outlined one.
        LineWidths widths;
        for (TTF_Font* f : {font, outlined})
            for (const std::string& text : texts)
                ASSERT_EQ(widths.measure(f, text), shaperWidth(f, text)) << "style " << style << ": \"" << text << '"';
    }
}

TEST_F(LineWidthsTest, ACounterShowingNewNumbersMeasuresWithoutTheHeap) {
    TTF_Font* font = open("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 26);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    LineWidths widths;
    widths.measure(font, "0");  // the font's first measurement checks its glyphs
    char text[16];
    const unsigned long long before = bench::allocationCount();
    int total = 0;
    for (int coins = 1; coins < 3000; coins += 7) {
        std::snprintf(text, sizeof text, "%d", coins);
        total += widths.measure(font, text);
    }
    EXPECT_EQ(bench::allocationCount() - before, 0u) << "heap allocations measuring new numbers";
    // A measure() that returned 0 for every number would leave the heap alone too; the total rules
    // that out.
    EXPECT_GT(total, 0);
}

} // namespace
