// The art itself: no picture the world draws holds text (the world mirrors
// and turns its pictures, so words would read backwards), checked by painting
// every world picture of the real manifest and counting calls of the text
// painter; and pixel probes of the generated pack where the game relies on
// the drawing: a gun's grip and muzzle where the hold table puts them, the
// helmet covering the whole head box, figures with legs apart.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/Canvas.h"
#include "assets/Manifest.h"
#include "assets/Pictures.h"

namespace {

namespace fs = std::filesystem;
using velvo_assets::Canvas;
using velvo_assets::ManifestEntry;

const fs::path kPack = VELVO_DEFAULT_RESOURCES;

const velvo_assets::Manifest& manifest() {
    static const velvo_assets::Manifest m = velvo_assets::loadManifest(VELVO_ASSET_MANIFEST);
    return m;
}

bool isPicture(const ManifestEntry& e) { return e.path.size() > 4 && e.path.compare(e.path.size() - 4, 4, ".png") == 0; }

// A picture of the generated pack, RGBA.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    bool ok() const { return w > 0; }
    uint8_t alphaAt(float u, float vDown) const {
        const int x = std::clamp(int(u * w), 0, w - 1), y = std::clamp(int(vDown * h), 0, h - 1);
        return px[(std::size_t(y) * w + x) * 4 + 3];
    }
};

Picture load(const std::string& path) {
    Picture p;
    SDL_Surface* raw = IMG_Load((kPack / path).c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    p.px.resize(std::size_t(p.w) * p.h * 4);
    for (int row = 0; row < p.h; ++row)
        std::copy_n(static_cast<const uint8_t*>(s->pixels) + row * s->pitch, p.w * 4, &p.px[std::size_t(row) * p.w * 4]);
    SDL_FreeSurface(s);
    return p;
}

std::string listed(const std::vector<std::string>& problems) {
    std::string text;
    for (std::size_t i = 0; i < problems.size() && i < 25; ++i) text += "\n  " + problems[i];
    return std::to_string(problems.size()) + " problem(s):" + text;
}

class Art : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(velvo_assets::openLabelFont(std::string(VELVO_FONT_DIR) + "/DejaVuSans-Bold.ttf", error)) << error;
    }
    static void TearDownTestSuite() {
        velvo_assets::closeLabelFont();
        TTF_Quit();
    }
};

// ---- no text in the world ------------------------------------------------------

TEST_F(Art, NoWorldPictureCallsTheTextPainter) {
    std::vector<std::string> problems;
    int world = 0, labelled = 0;
    for (const ManifestEntry& e : manifest().entries) {
        if (!isPicture(e)) continue;
        int w = 0, h = 0;
        ASSERT_TRUE(velvo_assets::parsePictureSize(e.size, w, h)) << e.path;
        Canvas canvas(w, h);
        std::string error;
        if (!velvo_assets::paintPicture(e, canvas, error)) {
            problems.push_back(e.path + ": " + error);
            continue;
        }
        if (e.world) {
            ++world;
            if (canvas.textCalls() != 0) problems.push_back(e.path + ": a world picture called the text painter");
            const auto& px = canvas.pixels();
            bool drawn = false;
            for (std::size_t i = 3; i < px.size() && !drawn; i += 4) drawn = px[i] > 0;
            if (!drawn) problems.push_back(e.path + ": nothing drawn");
        } else if (!e.label.empty()) {
            // The counter sees real labels: a screen picture with a label wrote it.
            ++labelled;
            if (canvas.textCalls() == 0) problems.push_back(e.path + ": its label \"" + e.label + "\" was not written");
        }
    }
    EXPECT_TRUE(problems.empty()) << listed(problems);
    EXPECT_GT(world, 0);
    EXPECT_GT(labelled, 0);
}

TEST_F(Art, AWorldCanvasRefusesTextAndCountsTheAttempt) {
    Canvas refusing(96, 32), writing(96, 32);
    refusing.refuseText();
    EXPECT_FALSE(refusing.text("HELMET", 0, 0, 96, 32, {255, 255, 255, 255}));
    EXPECT_EQ(refusing.textCalls(), 1);
    EXPECT_TRUE(std::all_of(refusing.pixels().begin(), refusing.pixels().end(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(writing.text("HELMET", 0, 0, 96, 32, {255, 255, 255, 255}));
    EXPECT_EQ(writing.textCalls(), 1);
    EXPECT_TRUE(std::any_of(writing.pixels().begin(), writing.pixels().end(), [](uint8_t b) { return b != 0; }));
}

// The generator's own check, for an entry built without the manifest reader.
TEST_F(Art, ThePainterRefusesALabelOnAWorldPicture) {
    ManifestEntry e;
    e.path = "items/armor_head_0.png";
    e.shape = {"button"};
    e.label = "HELMET";
    e.world = true;
    Canvas canvas(64, 32);
    std::string error;
    EXPECT_FALSE(velvo_assets::paintPicture(e, canvas, error));
    EXPECT_NE(error.find("carries no label"), std::string::npos) << error;
    EXPECT_EQ(canvas.textCalls(), 0);
}

// ---- what the game relies on in the drawings -------------------------------------

// Every gun picture stands upright, muzzle up: the hand holds it at the
// anchor (ax, ay), the barrel ends at the top edge on the anchor's axis and
// nowhere else along that edge, and the grip reaches the underside.
TEST_F(Art, GunsHaveTheirGripAndMuzzleWhereTheHoldTablePutsThem) {
    std::vector<std::string> problems;
    int guns = 0;
    for (const ManifestEntry& e : manifest().entries) {
        if (e.shape[0] != "gun" || e.shape.size() < 2 || e.shape[1] == "grenade") continue;
        const Picture p = load(e.path);
        if (!p.ok()) {
            problems.push_back(e.path + ": does not load");
            continue;
        }
        ++guns;
        const float ax = float(e.number("ax", 0)), ay = float(e.number("ay", 0));
        auto need = [&](bool ok, const char* what) {
            if (!ok) problems.push_back(e.path + ": " + what);
        };
        need(p.alphaAt(ax, 1 - ay) == 255, "the grip point is not on the gun");
        need(p.alphaAt(ax, 0) == 255, "the barrel does not reach the muzzle edge on the grip's axis");
        need(p.alphaAt(ax < 0.5f ? 0.98f : 0.02f, 0) == 0, "the muzzle edge is filled away from the barrel");
        need(p.alphaAt(0.95f, 1 - (ay - 0.03f)) == 255, "the grip does not reach the gun's underside");
    }
    EXPECT_TRUE(problems.empty()) << listed(problems);
    EXPECT_GT(guns, 0);
}

// The helmet is worn 1.5 torso widths wide with its centre 0.2 of its height
// below the head box's top; at its picture's proportions it must hide the
// whole head box, or the plain figure's white head peeks out under it.
TEST_F(Art, TheHelmetCoversTheWholeHeadBox) {
    const Picture p = load("items/armor_head_0.png");
    ASSERT_TRUE(p.ok());
    // Figure 0.08 × 0.1062 container widths; torso 0.65 wide, head 0.8 × 0.45.
    const float w = 0.08f, h = 0.1062f;
    const float helmetW = 1.5f * 0.65f * w, helmetH = helmetW * p.h / p.w;
    const float headW = 0.8f * w, headH = 0.45f * h;
    const float bottom = headH - 0.2f * helmetH - 0.5f * helmetH;  // helmet's lower edge, head box's y
    int uncovered = 0, probes = 0;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            const float x = (0.02f + 0.96f * i / 20) * headW, y = (0.02f + 0.96f * j / 20) * headH;
            const float u = 0.5f + (x - headW / 2) / helmetW, v = (y - bottom) / helmetH;  // v up
            ++probes;
            if (u < 0 || u > 1 || v < 0 || v > 1 || p.alphaAt(u, 1 - v) < 250) ++uncovered;
        }
    EXPECT_EQ(uncovered, 0) << uncovered << " of " << probes << " points of the head box show under the helmet";
}

// The vest hangs from the torso box's top, the torso's middle under it.
TEST_F(Art, TheVestHangsOverTheChest) {
    const Picture p = load("items/armor_body_0.png");
    ASSERT_TRUE(p.ok());
    for (float v : {0.05f, 0.5f, 0.95f}) EXPECT_EQ(p.alphaAt(0.5f, v), 255) << "at " << v << " of its height";
    // Shoulder plates wider than the torso: 1.5 torso widths, the torso in the middle two thirds.
    EXPECT_GT(p.alphaAt(0.08f, 0.2f), 0) << "no shoulder plate beyond the torso";
}

// Figures read as figures: a torso picture has two legs apart under its body,
// a head picture is drawn where the game puts the head box.
TEST_F(Art, FiguresHaveLegsApartAndAHeadOnTheHeadBox) {
    std::vector<std::string> problems;
    for (const ManifestEntry& e : manifest().entries) {
        if (e.shape[0] != "torso" && e.shape[0] != "head") continue;
        const Picture p = load(e.path);
        if (!p.ok()) {
            problems.push_back(e.path + ": does not load");
            continue;
        }
        auto need = [&](bool ok, const char* what) {
            if (!ok) problems.push_back(e.path + ": " + what);
        };
        if (e.shape[0] == "torso") {
            need(p.alphaAt(0.45f, 0.3f) == 255, "no body");
            need(p.alphaAt(0.33f, 0.8f) == 255 && p.alphaAt(0.6f, 0.8f) == 255, "no legs");
            if (p.w >= p.h) need(p.alphaAt(0.47f, 0.8f) == 0, "the legs are not apart");
        } else if (e.number("fit", 0) > 0) {
            // Outfit heads: the face box follows the outfit's fitting.
            const float fit = float(e.number("fit", 1)), dx = float(e.number("dx", 0)), dy = float(e.number("dy", 0));
            const float faceW = 1 / fit, faceH = faceW * p.w / 1.339f / p.h;
            const float cu = 0.5f - dx * faceW, bottom = 1 + dy;
            need(p.alphaAt(cu, bottom - 0.5f * faceH) == 255, "nothing at the head box's middle");
            need(p.alphaAt(cu, bottom - 0.08f * faceH) == 255, "nothing at the head box's bottom");
        } else {
            need(p.alphaAt(0.5f, 0.7f) == 255, "nothing at the head box's middle");
        }
    }
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

} // namespace
