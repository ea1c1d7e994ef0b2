// The hearts above an ordinary enemy: how many hearts a count of hit points
// builds, how they sit, which halves show for a count, and the timed fades.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core_fixture.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "widgets/HeartsIndicator.h"

namespace {

// The generated pack is the only resource root (the service reset's default).
class HeartsTest : public ve::coretest::GameSceneTest {
protected:
    void TearDown() override {
        // Checked after each test's own body, so a test passes only if no file was looked for in
        // vain, whatever its own checks say.
        EXPECT_EQ(ve::FileUtils::getInstance()->getMissCount(), 0u) << "a heart picture is missing from the pack";
        ve::TextureCache::getInstance()->removeAllTextures();
        ve::coretest::GameSceneTest::TearDown();
    }

    HeartsIndicator* indicator(float height, int hp) {
        HeartsIndicator* bar = HeartsIndicator::create();
        bar->prepare(height, hp);
        scene_->addChild(bar);
        return bar;
    }

    // One character per half from left to right, two per heart: 1110 is a whole heart and a left
    // half. It reads visibility alone, so a half still fading counts as 1.
    static std::string shown(const HeartsIndicator* bar) {
        std::string s;
        for (const ve::Sprite* half : bar->getHalves()) s += half->isVisible() ? '1' : '0';
        return s;
    }

    // 60 frames a second; adding 0.5 rounds to the nearest frame, so that a product a little under
    // 12 for 0.2 seconds doesn't lose one.
    static void seconds(float s) { step(int(s * 60.0f + 0.5f)); }
};

TEST_F(HeartsTest, HitPointsBuildOneHeartPerTwoAndNoHalfShows) {
    struct Case {
        int hp;
        std::size_t hearts;
    };
    // Hit points are halved and rounded down: 5 gives two hearts and four halves, 1 gives none. A
    // count below zero gives none too.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{5, 2}, Case{6, 3}, Case{-3, 0}}) {
        HeartsIndicator* bar = indicator(30, c.hp);
        EXPECT_EQ(bar->getHearts().size(), c.hearts) << "hp " << c.hp;
        EXPECT_EQ(bar->getHalves().size(), 2 * c.hearts) << "hp " << c.hp;
        EXPECT_EQ(shown(bar), std::string(2 * c.hearts, '0')) << "hp " << c.hp;
        EXPECT_FLOAT_EQ(bar->getContentSize().height, 30);
        if (c.hearts == 0) {
            // No hearts is a case of its own: the width of a row, n hearts and n - 1 gaps of 6,
            // would come to -6.
            EXPECT_FLOAT_EQ(bar->getContentSize().width, 0);
        }
    }
}

TEST_F(HeartsTest, ThreeOfFiveShowsTheWholeFirstHeartAndTheLeftHalfOfTheSecond) {
    HeartsIndicator* bar = indicator(30, 5);
    bar->set_current_hp(3, false);
    EXPECT_EQ(shown(bar), "1110");
    EXPECT_EQ(bar->getCurrentHp(), 3);
    bar->set_current_hp(1, false);
    EXPECT_EQ(shown(bar), "1000");
    bar->set_current_hp(9, false);  // more than the bar holds
    EXPECT_EQ(shown(bar), "1111");
}

TEST_F(HeartsTest, HeartsStandInARowWithTheirHalvesAtTheirEdges) {
    const float h = 30;
    HeartsIndicator* bar = indicator(h, 6);
    const auto& hearts = bar->getHearts();
    const auto& halves = bar->getHalves();
    ASSERT_EQ(hearts.size(), 3u);
    const float width = hearts[0]->getBoundingBox().size.width;
    // A picture of no width could let several of the position checks below pass with nothing to
    // see.
    EXPECT_GT(width, 0);
    EXPECT_FLOAT_EQ(bar->getContentSize().width, 3 * width + 2 * 0.2f * h);
    for (std::size_t i = 0; i < hearts.size(); ++i) {
        SCOPED_TRACE("heart " + std::to_string(i));
        const ve::Rect heart = hearts[i]->getBoundingBox();
        const ve::Rect left = halves[2 * i]->getBoundingBox();
        const ve::Rect right = halves[2 * i + 1]->getBoundingBox();
        EXPECT_NEAR(heart.origin.x, i * (width + 0.2f * h), 1e-3);
        EXPECT_NEAR(heart.origin.y, 0, 1e-3);
        EXPECT_NEAR(heart.size.height, h, 1e-3);
        EXPECT_NEAR(left.origin.x, heart.origin.x, 1e-3);
        EXPECT_NEAR(right.origin.x + right.size.width, heart.origin.x + heart.size.width, 1e-3);
        for (const ve::Rect& half : {left, right}) {
            EXPECT_NEAR(half.size.height, h, 1e-3);
            EXPECT_NEAR(half.origin.y, 0, 1e-3);
        }
        EXPECT_TRUE(halves[2 * i]->isFlippedX());
        EXPECT_FALSE(halves[2 * i + 1]->isFlippedX());
        EXPECT_EQ(hearts[i]->getColor(), ve::Color3B(60, 60, 60));
        EXPECT_EQ(halves[2 * i]->getColor(), ve::Color3B(234, 57, 87));
        EXPECT_EQ(halves[2 * i + 1]->getColor(), ve::Color3B(234, 57, 87));
        // The halves are drawn over their heart.
        EXPECT_GT(halves[2 * i]->getLocalZOrder(), hearts[i]->getLocalZOrder());
    }
}

TEST_F(HeartsTest, LostHalvesFadeOutThenDisappear) {
    HeartsIndicator* bar = indicator(30, 4);
    bar->set_current_hp(4, false);
    bar->set_current_hp(1, true);
    EXPECT_EQ(shown(bar), "1111") << "the lost halves are still there as they start to fade";
    // 12 frames, part of the way: halves 1 to 3 are between the two ends. After 0.4 seconds the
    // fade is over and they are hidden.
    seconds(0.2f);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_LT(bar->getHalves()[i]->getOpacity(), 255);
        EXPECT_GT(bar->getHalves()[i]->getOpacity(), 0);
    }
    seconds(0.2f);
    EXPECT_EQ(shown(bar), "1000");
    EXPECT_EQ(bar->getHalves()[0]->getOpacity(), 255);
}

TEST_F(HeartsTest, AHalfGivenBackWhileFadingStaysAndIsWhole) {
    HeartsIndicator* bar = indicator(30, 4);
    bar->set_current_hp(4, false);
    bar->set_current_hp(2, true);
    seconds(0.1f);
    // 6 frames in, half 2 comes back while its fade-out runs. Unless that fade is stopped, it
    // would go on to hide a half that counts again; the half second after this gives it time to do
    // so. Half 3 stays lost and fades to the end.
    bar->set_current_hp(3, true);
    seconds(0.5f);
    EXPECT_EQ(shown(bar), "1110");
    EXPECT_EQ(bar->getHalves()[2]->getOpacity(), 255);
}

TEST_F(HeartsTest, ShowAndHideFadeEveryPieceAndTheLastCallWins) {
    HeartsIndicator* bar = indicator(30, 4);
    bar->set_current_hp(3, false);
    // Takes in the hidden half too: showing and hiding the bar works on the opacity of all six
    // pieces, while visibility goes on telling which halves the count covers.
    auto opacities = [bar] {
        std::vector<int> all;
        for (const ve::Sprite* s : bar->getHearts()) all.push_back(s->getOpacity());
        for (const ve::Sprite* s : bar->getHalves()) all.push_back(s->getOpacity());
        return all;
    };
    const std::vector<int> clear(6, 0), opaque(6, 255);

    bar->hide_indicator(false);
    EXPECT_EQ(opacities(), clear);

    bar->show_indicator(true);
    seconds(0.1f);
    for (int o : opacities()) EXPECT_GT(o, 0);
    seconds(0.1f);
    EXPECT_EQ(opacities(), opaque);

    // A hide right after a show replaces it.
    bar->show_indicator(true);
    bar->hide_indicator(true);
    // 0.3 seconds outlasts either fade, so a show left running would leave its mark on the
    // opacities.
    seconds(0.3f);
    EXPECT_EQ(opacities(), clear);

    // Shown at once while a fade-out runs: the fade-out stops.
    bar->hide_indicator(false);
    bar->show_indicator(false);
    bar->hide_indicator(true);
    // Three frames into the fade-out the bar is shown at once; a fade still running would pull the
    // pieces below 255 during the wait that follows.
    seconds(0.05f);
    bar->show_indicator(false);
    seconds(0.3f);
    EXPECT_EQ(opacities(), opaque);
    EXPECT_EQ(shown(bar), "1110") << "showing and hiding leave the count alone";
}

} // namespace
