// Labels: layout (size, wrapping, line breaks, alignment), the fallback font,
// and rasterising only when the text or its layout changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/support/AllocationCount.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/NullRenderer.h"
#include "render_fixture.h"

using namespace ve;

namespace {

// Lays out labels and judges them by what can be measured from outside: content size, line count,
// texture, and the ink found in the texture's pixels. Expected values mostly come from a second
// label or an earlier measurement, not from fixed font metrics, with small tolerances for
// rounding. Tests on reuse compare texture pointers or count heap allocations, and those on
// drawing pass the label through a counting or recording renderer. The log sink, the list of
// missed files and the content scale are shared by all labels, so the order of calls around them
// matters.
const char* kBlock = "\xE2\x96\x88";  // U+2588 FULL BLOCK: solid, so its ink is its box

// Columns and rows of the rasterised picture that hold any ink.
struct Ink {
    // The starting values are inverted, so the first ink pixel replaces all four. When no ink is
    // found, the maxima stay at -1, below the minima.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};
Ink inkOf(Label* label) {
    Ink ink;
    Texture2D* t = label->getTexture();
    if (!t) return ink;
    // Reads the alpha byte, at offset 3 of each four-byte pixel. Fainter pixels, at 128 or less,
    // such as the soft edges of glyphs, do not count as ink. Row 0 is the top of the picture.
    for (int y = 0; y < t->getPixelsHigh(); ++y)
        for (int x = 0; x < t->getPixelsWide(); ++x)
            if (t->getPixels()[(std::size_t(y) * t->getPixelsWide() + x) * 4 + 3] > 128) {
                ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
            }
    return ink;
}

class Labels : public render_test::RenderTest {};

} // namespace

TEST_F(Labels, ContentSizeFollowsTextAndFontSize) {
    Label* small = Label::createWithSystemFont("Hello", "DejaVuSans", 20);
    Label* large = Label::createWithSystemFont("Hello", "DejaVuSans", 40);
    Label* longer = Label::createWithSystemFont("Hello, world", "DejaVuSans", 20);
    ASSERT_TRUE(small && large && longer);
    EXPECT_GT(small->getContentSize().width, 20);
    EXPECT_NEAR(small->getContentSize().height, 23, 4) << "about one line of a 20-point font";
    EXPECT_NEAR(large->getContentSize().width, 2 * small->getContentSize().width, 4);
    // The text has 12 characters against 5, so about 2.4 times the width would be expected; 1.8
    // leaves room for narrow letters, the comma and the space.
    EXPECT_GT(longer->getContentSize().width, small->getContentSize().width * 1.8f);
    EXPECT_EQ(small->getAnchorPoint(), Vec2(0.5f, 0.5f));

    Label* empty = Label::createWithSystemFont("", "DejaVuSans", 20);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    EXPECT_EQ(empty->getTexture(), nullptr);
    // Nothing is drawn between the setter and the getter, so the layout has to be up to date by
    // the time the size is asked for, not at the next visit.
    empty->setString("x");
    EXPECT_GT(empty->getContentSize().width, 0) << "the size is right after the setter";
}

// A counter or a streak label going back and forth between texts it has
// shown: laid out again at the same size, without the heap.
TEST_F(Labels, ATextShownBeforeLaysOutAgainWithoutTheHeap) {
    Label* label = Label::createWithSystemFont("HEADSHOT", "DejaVuSans-Bold", 24);
    ASSERT_NE(label, nullptr);
    const std::string texts[] = {"HEADSHOT x2", "HEADSHOT", "a longer text than a short string holds"};
    std::vector<Size> sizes;
    // Shows each text once and records its size. Whatever has to be allocated the first time a
    // text appears is allocated here, before the count starts.
    for (const std::string& text : texts) {
        label->setString(text);
        sizes.push_back(label->getContentSize());
    }
    // Taken after `sizes` has finished growing, so the vector's own allocations are left out. The
    // loop below then sets 15 texts, and the passing comparisons inside it must not allocate
    // either.
    const unsigned long long before = bench::allocationCount();
    for (int round = 0; round < 5; ++round)
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            // The texts are kept as `std::string`, so no string has to be built from a literal for
            // the call; for the longest text that would itself use the heap.
            label->setString(texts[i]);
            EXPECT_EQ(label->getContentSize(), sizes[i]) << texts[i];
        }
    EXPECT_EQ(bench::allocationCount() - before, 0u) << "heap allocations laying out known texts";
}

TEST_F(Labels, LinesBreakAtNewlinesAndWrapAtTheWidth) {
    struct Case {
        const char* text;
        float width;  // 0: no wrapping
        int lines;
    };
    // `lines` is exact where the width is 0 and a minimum where the text wraps, since the exact
    // breaks depend on glyph widths. A newline at the end opens an empty second line, and two in a
    // row leave an empty one between, so "a\n\nb" has three. The last text has no space to break
    // at and must be split inside the word.
    const Case cases[] = {
        {"one line", 0, 1},
        {"two\nlines", 0, 2},
        {"trailing\n", 0, 2},
        {"one two three four five six", 0, 1},
        {"one two three four five six", 70, 3},
        {"a\n\nb", 0, 3},
        {"unbreakablewordthatislong", 60, 3},
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithSystemFont(c.text, "DejaVuSans", 16, Size(c.width, 0));
        EXPECT_GE(label->getStringNumLines(), c.lines) << '"' << c.text << "\" at width " << c.width;
        if (c.width == 0) {
            EXPECT_EQ(label->getStringNumLines(), c.lines) << '"' << c.text << '"';
        }
        if (c.width > 0) {
            // The box width is kept exactly, even where the wrapped lines are shorter than it.
            EXPECT_EQ(label->getContentSize().width, c.width) << "a box width is the content width";
            EXPECT_LE(inkOf(label).maxX, int(c.width)) << '"' << c.text << "\" stays inside its width";
        }
    }
    Label* one = Label::createWithSystemFont("A", "DejaVuSans", 20);
    Label* three = Label::createWithSystemFont("A\nB\nC", "DejaVuSans", 20);
    EXPECT_NEAR(three->getContentSize().height, 3 * one->getContentSize().height, 3);
}

TEST_F(Labels, MaxLineWidthWrapsWithoutWideningAndLineHeightSpacesLines) {
    Label* label = Label::createWithSystemFont("aa bb cc dd ee ff", "DejaVuSans", 16);
    float unwrapped = label->getContentSize().width;
    label->setMaxLineWidth(60);
    EXPECT_GT(label->getStringNumLines(), 1);
    // Unlike the width of a box, the maximum is just a limit: the label is as wide as its longest
    // line, which may be less than 60.
    EXPECT_LE(label->getContentSize().width, 60);
    EXPECT_LT(label->getContentSize().width, unwrapped);

    Label* spaced = Label::createWithSystemFont("A\nB", "DejaVuSans", 20);
    float natural = spaced->getContentSize().height;
    spaced->setLineHeight(50);
    EXPECT_FLOAT_EQ(spaced->getLineHeight(), 50);
    // Half of `natural` is the height of one line. With two lines there is a single step from one
    // to the next, so the label grows once by the difference: a natural height of 46 would give 46
    // + (50 - 23) = 73.
    EXPECT_NEAR(spaced->getContentSize().height - natural, 50 - natural / 2, 3);
}

TEST_F(Labels, TextSitsInItsBoxByAlignment) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        int expectMidX, expectMidY;  // ink centre in box pixels (box 200 × 100)
    };
    // The probe has no box, so its ink offsets show where the glyph lies within its own line. The
    // expected positions are built from them, which keeps the font's metrics out of the test.
    Label* probe = Label::createWithSystemFont(kBlock, "DejaVuSans", 30);
    Ink solo = inkOf(probe);
    // `w` is the width of the ink, with 1 added because both end columns count. `h` is the height
    // of the whole line, because that is what gets aligned in the box.
    const int w = solo.maxX - solo.minX + 1, h = int(probe->getContentSize().height);
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, solo.minX + w / 2, solo.minY + (solo.maxY - solo.minY) / 2},
        {TextHAlignment::Center, TextVAlignment::Center, 100, 50 - h / 2 + solo.minY + (solo.maxY - solo.minY) / 2},
        {TextHAlignment::Right, TextVAlignment::Bottom, 200 - int(probe->getContentSize().width) + solo.minX + w / 2,
         100 - h + solo.minY + (solo.maxY - solo.minY) / 2},
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithSystemFont(kBlock, "DejaVuSans", 30, Size(200, 100), c.h, c.v);
        EXPECT_EQ(label->getContentSize(), Size(200, 100));
        Ink ink = inkOf(label);
        EXPECT_NEAR((ink.minX + ink.maxX) / 2, c.expectMidX, 2) << "h " << int(c.h);
        EXPECT_NEAR((ink.minY + ink.maxY) / 2, c.expectMidY, 2) << "v " << int(c.v);
    }
}

TEST_F(Labels, AMissingFontFallsBackAndIsLoggedOnce) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    // Misses are remembered across labels, so they are cleared before the first lookup; otherwise
    // a name missed earlier could upset the counts below.
    FileUtils::getInstance()->clearMisses();
    Label* regular = Label::createWithTTF("Hello", "fonts/NoSuchFont.ttf", 20);
    Label* again = Label::createWithTTF("Hello", "fonts/NoSuchFont.ttf", 20);
    Label* bold = Label::createWithTTF("Hello", "fonts/NoSuch-Bold.ttf", 20);
    // The sink refers to the local `lines`, so it is removed before the first assertion that can
    // leave the test early, and before the vector goes away.
    setLogSink(nullptr);
    ASSERT_TRUE(regular && again && bold);
    // The face in use is recognised by the size it gives the same text at the same font size.
    EXPECT_EQ(regular->getContentSize(), Label::createWithSystemFont("Hello", "DejaVuSans", 20)->getContentSize());
    EXPECT_EQ(bold->getContentSize(), Label::createWithSystemFont("Hello", "DejaVuSans-Bold", 20)->getContentSize())
        << "a bold name falls back to the bold face";
    // Shows that the two faces give "Hello" different sizes, without which the two comparisons
    // above could not tell them apart.
    EXPECT_NE(regular->getContentSize(), bold->getContentSize());
    EXPECT_NE(regular->getTexture(), nullptr);
    // Three labels were made but just two names are missing: the second request for NoSuchFont.ttf
    // adds neither a line nor a miss.
    EXPECT_EQ(lines.size(), 2u) << "one line per missing font";
    EXPECT_EQ(FileUtils::getInstance()->getMissCount(), 2u);
    FileUtils::getInstance()->clearMisses();
}

TEST_F(Labels, RasterisesOnlyWhenTextOrLayoutChanges) {
    Label* label = Label::createWithSystemFont("Score", "DejaVuSans", 20);
    Texture2D* first = label->getTexture();
    ASSERT_NE(first, nullptr);

    NullRenderer renderer;
    // The count of one holds after each of the three frames, so it starts afresh with every frame
    // and the label costs a single draw each time.
    for (int frame = 0; frame < 3; ++frame) {
        renderer.beginFrame({0, 0, 0, 255});
        label->visit(renderer, AffineTransform::identity(), true);
        renderer.endFrame();
        EXPECT_EQ(renderer.getDrawCalls(), 1u);
    }
    label->setTextColor({255, 0, 0, 255});
    label->setColor({10, 20, 30});
    label->setOpacity(100);
    label->setString("Score");  // unchanged
    EXPECT_EQ(label->getTexture(), first) << "colour, opacity and the same text reuse the picture";

    struct Change {
        const char* what;
        void (*apply)(Label*);
    };
    // The changes pile up on one label in this order, so the alignment is changed inside the 300 ×
    // 60 box set just before it.
    const Change changes[] = {
        {"text", [](Label* l) { l->setString("Score 1"); }},
        {"font size", [](Label* l) { l->setFontSize(30); }},
        {"dimensions", [](Label* l) { l->setDimensions(300, 60); }},
        {"alignment", [](Label* l) { l->setHorizontalAlignment(TextHAlignment::Right); }},
        {"font", [](Label* l) { l->setTTFFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"); }},
    };
    for (const Change& c : changes) {
        // Holding a reference keeps the old texture alive while the new one is made. Were it
        // freed, the new one could be given the same address and look unchanged.
        RefPtr<Texture2D> before(label->getTexture());
        c.apply(label);
        EXPECT_NE(label->getTexture(), before.get()) << c.what;
    }
}

TEST_F(Labels, DrawsInTextColourTimesDisplayedColour) {
    // Glyphs are white; the quad's vertex colour carries the tint.
    struct Recorder : NullRenderer {
        Color4B colour;
        void drawTriangles(Texture2D* t, const Vertex* v, std::size_t n, const uint16_t* i, std::size_t k,
                           BlendMode b) override {
            // Keeps the first vertex's colour of the latest draw, then passes the call on so that
            // the base class still does its own work.
            colour = v[0].color;
            NullRenderer::drawTriangles(t, v, n, i, k, b);
        }
    } renderer;
    Label* label = Label::createWithSystemFont("Hi", "DejaVuSans", 20);
    label->setTextColor({255, 128, 0, 255});
    label->setColor({255, 255, 0});
    label->setOpacity(51);
    renderer.beginFrame({0, 0, 0, 255});
    label->visit(renderer, AffineTransform::identity(), true);
    renderer.endFrame();
    // Each channel is the product over 255: red 255 * 255 / 255 = 255, green 128 * 255 / 255 =
    // 128, blue 0. Opacity arrives as alpha 51 and does not darken the colours; premultiplied, red
    // would have been 51.
    EXPECT_TRUE(render_test::near(renderer.colour, {255, 128, 0, 51}, 1));
}

TEST_F(Labels, SizesAreInPointsAtAnyContentScale) {
    Label* one = Label::createWithSystemFont("Scaled text", "DejaVuSans", 20);
    // Size and pixel width are copied out before the scale changes, so they remain the
    // measurements at the first scale whatever happens to the label afterwards.
    Size points = one->getContentSize();
    int pixels = one->getTexture()->getPixelsWide();
    director()->setContentScaleFactor(2);
    Label* two = Label::createWithSystemFont("Scaled text", "DejaVuSans", 20);
    EXPECT_NEAR(two->getContentSize().width, points.width, 3);
    EXPECT_NEAR(two->getContentSize().height, points.height, 2);
    // Twice the density doubles the pixels while the size in points stays put: a texture 100
    // pixels wide would become about 200, give or take 6 for rounding.
    EXPECT_NEAR(two->getTexture()->getPixelsWide(), 2 * pixels, 6) << "rasterised at the screen's density";
}
