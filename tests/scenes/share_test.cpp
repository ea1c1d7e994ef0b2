// Sharing a result card: the overlay as the player sees it, the card's
// content, the way from the share button to the platform (touch dispatch off
// until the platform reports, also when nothing could be written) and the
// picture file itself.
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "combat/Player.h"
#include "core/SPUserDefault.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture2D.h"
#include "menu_overlay_fixture.h"
#include "progression/Shop.h"
#include "scenes/HudLayer.h"
#include "scenes/ShareLayer.h"
#include "scenes/ShareSquare.h"

namespace {

using screens_test::MenuOverlayTest;
using screens_test::ScreenTest;

// Used both as the expected colour of the labels and to find their pixels in the finished picture.
const ve::Color3B kGold(254, 224, 58);

// Includes the node's own scale, so it follows the share button's pulse.
float widthOf(const ve::Node* node) { return node->getBoundingBox().size.width; }

// A node's box in world points.
ve::Rect worldBox(const ve::Node* node) {
    const ve::Rect box = node->getBoundingBox();
    const ve::Node* parent = node->getParent();
    // A node without a parent has its box in world points already.
    if (!parent) return box;
    // A bounding box is given in the parent's space, so the parent converts it. Two opposite
    // corners are enough as long as nothing above the node is rotated.
    const ve::Vec2 a = parent->convertToWorldSpace(box.origin);
    const ve::Vec2 b = parent->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
    // The smaller corner and the absolute differences keep the box valid even if a negative scale
    // swaps the corners.
    return ve::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Pixels of a decoded picture (row 0 at the top) inside a world box (y up)
// whose colour is within `tolerance` of `colour`, at full opacity.
int pixelsOfColour(const ve::DecodedImage& image, const ve::Rect& box, ve::Color3B colour, int tolerance = 12) {
    int found = 0;
    // The box is cut to the picture on both axes, so a box that runs over an edge never reads
    // outside the pixel data.
    for (int y = std::max(0, int(box.getMinY())); y < std::min(image.height, int(box.getMaxY())); ++y) {
        for (int x = std::max(0, int(box.getMinX())); x < std::min(image.width, int(box.getMaxX())); ++x) {
            // Turns y around, since world y grows upwards and rows go down: in a picture 800 high
            // y = 0 is row 799. One pixel is taken as one world point, which holds because the
            // snapshot has the scene's size.
            const uint8_t* p = &image.rgba[(std::size_t(image.height - 1 - y) * image.width + x) * 4];
            // Half transparent edge pixels and blended ones fall out, so the count stays below the
            // true area of the letters and the callers compare it with small shares.
            if (p[3] == 255 && std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance &&
                std::abs(p[2] - colour.b) <= tolerance)
                ++found;
        }
    }
    return found;
}

// ---- the overlay ------------------------------------------------------------------

class ShareOverlay : public ScreenTest {};

TEST_F(ShareOverlay, TheCardPopsInAboveTheMiddleWithCloseOnItsCornerAndAPulsingShareButtonBelow) {
    for (const ve::Size window : {screens_test::kPortrait, screens_test::kThreeByFour}) {
        useScreen(window);
        // Worked out by hand instead of asking the layer's layout, so a wrong layout cannot
        // confirm itself. At 450 x 800 both terms give a width of 450 and the height is 796.5; in
        // a 3:4 window the height limits both, giving 0.5625 of it and all of it.
        const float cw = std::min(window.width, 0.5625f * window.height);
        const float ch = std::min(1.77f * window.width, window.height);
        ShareLayer* layer = show(ShareLayer::create(), 800);
        layer->prepare();
        EXPECT_EQ(layer->getBg()->getColor(), ve::Color3B(25, 25, 25));
        EXPECT_EQ(layer->getBg()->getOpacity(), 248);

        ShareSquare* card = layer->getCard();
        ASSERT_NE(card, nullptr);
        EXPECT_NEAR(card->getContentSize().width, 0.8f * cw, 1e-3f);
        EXPECT_NEAR(card->getContentSize().height, 0.8f * ch, 1e-3f);
        // The card's middle is 0.05 of the container's height over the window's: about 40 points
        // at 450 x 800.
        app_test::expectNear(card->getPosition(), {0.5f * window.width, 0.5f * window.height + 0.05f * ch});
        EXPECT_EQ(card->getLocalZOrder(), ShareLayer::kCardZ);
        // Checked before any time is played, as the pop reaches full size within the 0.4 seconds
        // below.
        EXPECT_NEAR(card->getScale(), 0.0f, 0.05f) << "the card starts from nothing";
        EXPECT_NEAR(widthOf(layer->getShareButton()), 0.4f * cw, 0.01f * cw) << "the share button's rest width";
        seconds(0.4f);
        EXPECT_NEAR(card->getScale(), 1.0f, 1e-3f);

        SPButton* close = layer->getCloseButton();
        // As a child of the card the close button grows and moves with it, and its place is given
        // in the card's points. The share button belongs to the layer and does not take part in
        // the pop.
        EXPECT_EQ(close->getParent(), card);
        EXPECT_NEAR(widthOf(close), 0.125f * card->getContentSize().width, 1e-3f);
        // On the corner of the picture as shown (which fills the card's width).
        const ve::Rect picture = card->getPopup()->getBoundingBox();
        EXPECT_NEAR(picture.size.width, card->getContentSize().width, 1e-3f);
        // Just inside the picture's upper right corner, not exactly on it.
        app_test::expectNear(close->getPosition(), {picture.getMinX() + 0.975f * picture.size.width,
                                                    picture.getMinY() + 0.985f * picture.size.height});

        SPButton* share = layer->getShareButton();
        EXPECT_EQ(share->getParent(), layer);
        // At 450 x 800 this is 400 - 223 = 177 points from the bottom.
        app_test::expectNear(share->getPosition(), {0.5f * window.width, 0.5f * window.height - 0.28f * ch});
        ASSERT_NE(share->getActionByTag(ShareLayer::kPulseTag), nullptr) << "the share button does not pulse";
        // The pulse swells to 1.05 of the rest width and comes back, again and again.
        const float rest = 0.4f * cw;
        // Start values that the first measured frame replaces.
        float widest = 0, narrowest = 1e9f;
        // Measures over 90 frames, so that both the largest and the smallest width turn up
        // whatever point of the pulse the loop begins at.
        for (int frame = 0; frame < 2 * 45; ++frame) {
            step();
            widest = std::max(widest, widthOf(share));
            narrowest = std::min(narrowest, widthOf(share));
        }
        // For a rest width of 180 the button must reach 189, within 1.8 points.
        EXPECT_NEAR(widest, 1.05f * rest, 0.01f * rest);
        EXPECT_NEAR(narrowest, rest, 0.01f * rest);
        // Removed before the loop goes on to the next window.
        layer->removeFromParent();
    }
}

TEST_F(ShareOverlay, TheButtonsReportAndEverythingElseIsSwallowed) {
    // Counts the touches that no layer above took; it is read through the pointer after the taps.
    int* fellThrough = catchFallThrough();
    ShareLayer* layer = show(ShareLayer::create(), 800);
    layer->prepare();
    // Lets the pop finish, so that the close button is at its final place and size when it is
    // tapped.
    seconds(0.4f);
    std::string heard;
    layer->onClose = [&heard] { heard += "close "; };
    layer->onShare = [&heard] { heard += "share "; };
    tap({5, 5});
    // One tap in the corner and one on the card itself: neither may reach the scene below or call
    // a button.
    tap({225, 400});
    EXPECT_EQ(*fellThrough, 0);
    tapOn(layer->getShareButton());
    tapOn(layer->getCloseButton());
    // The exact text shows that each button reported once and in the order tapped, and that the
    // two stray taps reported nothing.
    EXPECT_EQ(heard, "share close ");
}

// ---- the card -----------------------------------------------------------------------

class ShareCard : public ScreenTest {};

TEST_F(ShareCard, ShowsTheLevelReachedPlusOneTheBestScoreAndTheChallenge) {
    struct Case {
        int storedLevel;  // -1: never stored
        int best;
        const char* level;
        const char* score;
    };
    // The stored level counts from zero, so 4 reads "LEVEL 5". A level never stored reads the same
    // as a stored 0.
    for (const Case& c : {Case{-1, 0, "LEVEL 1", "0"}, Case{0, 37, "LEVEL 1", "37"}, Case{4, 1234, "LEVEL 5", "1234"}}) {
        // The case without a stored level has to stay first: once a later case has written the
        // key, it is no longer missing.
        if (c.storedLevel >= 0) SPUserDefault::getInstance()->setIntegerForKey("level_reached", c.storedLevel);
        Game::setScore(c.best, 0);
        ShareSquare* card = ShareSquare::create({360, 640});
        ASSERT_NE(card, nullptr);
        // Fills in the lines, so the score and the level must be stored before it is called.
        card->prepare();
        EXPECT_EQ(card->getLine(ShareSquare::Line::Level)->getString(), c.level) << "stored " << c.storedLevel;
        EXPECT_EQ(card->getLine(ShareSquare::Line::Score)->getString(), c.score);
        EXPECT_EQ(card->getLine(ShareSquare::Line::Challenge)->getString(), "CAN YOU BEAT ME?");
        EXPECT_EQ(card->getLine(ShareSquare::Line::Hashtag)->getString(), "#Velvo");
    }
}

TEST_F(ShareCard, ThePictureFillsTheCardsWidthAndCarriesTheDressedFigureAndTheLines) {
    const SHOP_ITEM outfit = ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS);
    ShareSquare* card = ShareSquare::create({360, 640});
    card->prepare();
    // Only the card's own box is invisible; the picture and lines on it are still drawn.
    EXPECT_EQ(card->getOpacity(), 0) << "the card's own box is not drawn";
    ve::Sprite* popup = card->getPopup();
    EXPECT_EQ(popup->getParent(), card);
    EXPECT_NEAR(widthOf(popup), 360.0f, 1e-3f);
    app_test::expectNear(popup->getPosition(), {180, 320});

    // The picture's size before scaling. The figure and the lines are its children, so their
    // places are shares of this size and not of the 360 points shown.
    const ve::Size own = popup->getContentSize();
    Player* figure = card->getFigure();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->getParent(), popup);
    EXPECT_NEAR(figure->getContentSize().width, 0.2f * own.width, 1e-3f);
    // The height is a share of the picture's width too, which keeps the figure's box at 5 to 6
    // whatever shape the picture has.
    EXPECT_NEAR(figure->getContentSize().height, 0.24f * own.width, 1e-3f);
    // Anchored at the middle of its lower edge, so the position below is where the figure stands
    // and not its centre.
    EXPECT_EQ(figure->getAnchorPoint(), ve::Vec2(0.5f, 0.0f));
    app_test::expectNear(figure->getPosition(), {0.5f * own.width, 0.495f * own.height});
    // An outfit may have no torso picture; the figure then has no torso sprite, and that is
    // correct.
    if (Shop::getOutfitTorsoImgPath(outfit).empty()) {
        EXPECT_EQ(figure->outfit_torso_sprite, nullptr);
    } else {
        ASSERT_NE(figure->outfit_torso_sprite, nullptr) << "not dressed in the selected outfit";
    }

    // The y is a share of the picture's height from the bottom, so the level at 0.935 is near the
    // top and the hashtag at 0.075 near the lower edge.
    struct Expected {
        ShareSquare::Line line;
        ve::Color3B colour;
        float y;
    };
    for (const Expected& e : {Expected{ShareSquare::Line::Level, ve::Color3B::white(), 0.935f},
                              Expected{ShareSquare::Line::Score, kGold, 0.35f},
                              Expected{ShareSquare::Line::Challenge, kGold, 0.215f},
                              Expected{ShareSquare::Line::Hashtag, ve::Color3B::white(), 0.075f}}) {
        ve::Label* label = card->getLine(e.line);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getParent(), popup);
        EXPECT_EQ(label->getColor(), e.colour) << label->getString();
        app_test::expectNear(label->getPosition(), {0.5f * own.width, e.y * own.height});
    }
    EXPECT_GT(card->getLine(ShareSquare::Line::Score)->getBoundingBox().size.height,
              card->getLine(ShareSquare::Line::Level)->getBoundingBox().size.height)
        << "the score is the card's largest line";
    // Goes over every line up to the enum's closing count, so a line added later is checked as
    // well. The limit of 0.92 leaves 0.04 of the width free on each side of a centred line.
    for (int line = 0; line < int(ShareSquare::Line::count); ++line)
        EXPECT_LE(widthOf(card->getLine(ShareSquare::Line(line))), 0.92f * own.width + 1e-3f)
            << card->getLine(ShareSquare::Line(line))->getString() << " runs past the picture";
}

// ---- from the button to the platform ----------------------------------------------

class Sharing : public MenuOverlayTest {
protected:
    std::string snapshot() const { return inFolder(ShareSquare::kSnapshotFile); }
    // True as soon as the card has been handed to the platform, which comes before the platform's
    // report that sharing is over.
    bool shared() const { return device->count("showShareImageWithText") > 0; }
    // Looks at direct children only, so the card inside the open overlay is not counted, just one
    // added to the scene for drawing the picture.
    static int cardsOn(ve::Node* root) {
        int n = 0;
        for (ve::Node* child : root->getChildren()) n += dynamic_cast<ShareSquare*>(child) != nullptr;
        return n;
    }
    // Counts the layers themselves, as the main scene's pointer would not show a second one.
    static int overlaysIn(ve::Node* overlay) {
        int n = 0;
        for (ve::Node* child : overlay->getChildren()) n += dynamic_cast<ShareLayer*>(child) != nullptr;
        return n;
    }
};

TEST_F(Sharing, OpeningTheOverlayWhileItIsOpenDoesNothing) {
    openMainScene();
    tapOn(main->hud()->getShareButton());
    ShareLayer* first = main->shareLayer();
    ASSERT_NE(first, nullptr) << "the menu's share button opens the overlay";
    EXPECT_EQ(first->getParent(), main->overlay());
    EXPECT_EQ(first->getLocalZOrder(), GameScene::kShareZ);
    step();
    // Both ways in are tried while the overlay is open: the menu's and the game-over screen's.
    main->didSelect_menu_share();
    main->didSelect_gameover_share();
    EXPECT_EQ(main->shareLayer(), first);
    EXPECT_EQ(overlaysIn(main->overlay()), 1);

    // The close button sits on the card, so it can be tapped reliably only after the pop.
    seconds(0.4f);
    tapOn(first->getCloseButton());
    EXPECT_EQ(main->shareLayer(), nullptr);
    EXPECT_EQ(overlaysIn(main->overlay()), 0);
    main->didSelect_gameover_share();
    EXPECT_NE(main->shareLayer(), nullptr) << "the game-over screen's share opens the same overlay";
}

TEST_F(Sharing, TouchesStayOffFromTheTapUntilThePlatformReportsTheShareFinished) {
    Game::setScore(321, 0);
    openMainScene();
    main->didSelect_menu_share();
    seconds(0.4f);
    ShareLayer* layer = main->shareLayer();
    tapOn(layer->getShareButton());
    EXPECT_FALSE(events()->isEnabled()) << "touch dispatch is off from the tap on";

    // The picture is made over some frames after the tap, so the test waits for the call, at most
    // 5 seconds.
    ASSERT_TRUE(stepUntil([&] { return shared(); }, 5.0f)) << "the card never reached the platform";
    // The platform gets the text and the path of the file together, and exactly once.
    EXPECT_EQ(device->count("showShareImageWithText " + Game::getShareText() + "|" + snapshot()), 1)
        << device->calls().back();
    EXPECT_NE(Game::getShareText().find("321"), std::string::npos);
    // The file must be there by the time the platform is told of it.
    EXPECT_TRUE(std::filesystem::exists(snapshot()));
    EXPECT_EQ(cardsOn(director()->getRunningScene()), 0) << "the card drawn for the picture is removed";

    // The same tap is made twice in this test: ignored here while dispatch is off, and closing the
    // overlay at the end.
    tapOn(layer->getCloseButton());
    step(10);
    EXPECT_FALSE(events()->isEnabled()) << "back on before the platform reported";
    EXPECT_EQ(main->shareLayer(), layer) << "a tap went through while sharing";

    // The report may come from any thread. It is joined at once, and the step after it gives the
    // main thread a frame in which to turn touches on again.
    std::thread([] { PlatformManager::onShareDidFinish(true); }).join();  // a device thread
    step();
    EXPECT_TRUE(events()->isEnabled());
    tapOn(layer->getCloseButton());
    EXPECT_EQ(main->shareLayer(), nullptr);
}

TEST_F(Sharing, TheSnapshotIsAPictureOfTheCardAtTheScenesSize) {
    SPUserDefault::getInstance()->setIntegerForKey("level_reached", 2);
    Game::setScore(4096, 0);
    openMainScene();
    // Called directly, without the overlay: the card is built for the picture and needs no open
    // share screen.
    main->share(GameScene::kShareCard);
    ASSERT_TRUE(stepUntil([&] { return shared(); }, 5.0f));

    // Kept beside the other screens' pictures for a person to look at.
    const std::string folder = std::string(VELVO_BINARY_DIR) + "/screens/";
    std::filesystem::create_directories(folder);
    // Without this option the copy fails when a picture from an earlier run is there.
    std::filesystem::copy_file(snapshot(), folder + "snapshot.png", std::filesystem::copy_options::overwrite_existing);

    ve::DecodedImage image;
    std::string error;
    ASSERT_TRUE(ve::decodeImageFile(snapshot(), image, error)) << error;
    const ve::Size scene = director()->getRunningScene()->getContentSize();
    EXPECT_EQ(image.width, int(scene.width));
    EXPECT_EQ(image.height, int(scene.height));

    // The same card, where the share drew it, tells where its lines are.
    ShareSquare* reference = ShareSquare::create(scene);
    // Reads the same stored level and score as the shared card, so its lines have the same width
    // and place.
    reference->prepare();
    reference->setPosition(0.5f * scene.width, 0.5f * scene.height);
    director()->getRunningScene()->addChild(reference);
    const ve::Rect score = worldBox(reference->getLine(ShareSquare::Line::Score));
    const ve::Rect level = worldBox(reference->getLine(ShareSquare::Line::Level));
    const ve::Rect popup = worldBox(reference->getPopup());
    // Only the boxes were needed; the reference itself is never drawn into the picture being
    // checked.
    reference->removeFromParent();

    // Digits cover only part of their box, so more than 5 percent is enough: over 400 pixels in a
    // box of 200 x 40.
    EXPECT_GT(pixelsOfColour(image, score, kGold), 0.05f * score.size.width * score.size.height)
        << "the score's digits are not drawn in gold";
    EXPECT_GT(pixelsOfColour(image, level, ve::Color3B::white()), 0.03f * level.size.width * level.size.height)
        << "the level line is not drawn";
    // White and gold are far apart in blue, 255 against 58, so the tolerance of 12 cannot take one
    // for the other.
    EXPECT_EQ(pixelsOfColour(image, level, kGold), 0) << "the level line is white";
    // Above the popup picture the card is transparent.
    ASSERT_LT(popup.getMaxY() + 2, scene.height);
    // Row 0 is the top of the picture and the column is the middle one; 4 bytes make a pixel and
    // the last of them is its opacity.
    const uint8_t* top = &image.rgba[(std::size_t(0) * image.width + image.width / 2) * 4];
    EXPECT_EQ(top[3], 0) << "the card's own box was drawn";
}

TEST_F(Sharing, AnUnwritableFolderLogsOneLineSharesNothingAndGivesTouchesBack) {
    // A file where the writable folder should be: nothing can be created in it,
    // whoever runs the test.
    const std::string blocked = inFolder("blocked");
    velvo_test::writeFile(blocked, "not a folder");
    openMainScene();
    // Begun after the main scene is open, so that messages from loading it are not caught.
    velvo_test::LogCapture log;
    // Changed only now, so the main scene still had a folder it could write to.
    ve::FileUtils::getInstance()->setWritablePath(blocked);
    main->share(GameScene::kShareCard);
    EXPECT_FALSE(events()->isEnabled());
    // No platform report comes in this case, so the failed share has to turn the touches on again
    // by itself.
    ASSERT_TRUE(stepUntil([] { return events()->isEnabled(); }, 5.0f)) << "touch dispatch never came back";
    EXPECT_FALSE(shared());
    // Exactly one line: the failure is reported, but not repeated at each frame or attempt.
    EXPECT_EQ(log.countContaining(ShareSquare::kSnapshotFile), 1u);
    // The path belongs to a shared instance, so it is put back for whatever runs after this.
    ve::FileUtils::getInstance()->setWritablePath(inFolder(""));
}

TEST_F(Sharing, AReaderNeverSeesAHalfWrittenSnapshot) {
    openMainScene();
    ve::Node* root = director()->getRunningScene();
    const std::string path = snapshot();
    const int width = int(root->getContentSize().width), height = int(root->getContentSize().height);
    // Both threads use these, so they are atomic: the flag ends the reader and the counters are
    // read here while it still runs.
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0}, broken{0};
    std::thread reader([&] {
        while (writing.load()) {
            std::ifstream probe(path, std::ios::binary);
            // Before the first save there is no file yet, which is neither a read nor a broken
            // picture.
            if (!probe) continue;
            probe.close();
            ve::DecodedImage image;
            std::string error;
            // A picture cut short would fail to decode or have the wrong size; either counts as
            // broken.
            const bool whole = ve::decodeImageFile(path, image, error) && image.width == width && image.height == height;
            ++reads;
            if (!whole) ++broken;
        }
        ve::endDecoderThread();
    });
    // Each save replaces the previous picture; the reader keeps opening it.
    bool saved = true;
    // Saves at least 40 times, then goes on until the reader has managed 5 reads, up to 2000
    // saves, so a slow reader still gets its chances. A failed save ends the loop.
    for (int save = 0; saved && (save < 40 || (reads.load() < 5 && save < 2000)); ++save)
        saved = ShareSquare::saveSnapshot(root, path);
    // Has to come before the join: the reader loops until the flag falls, and the join would wait
    // for ever.
    writing = false;
    reader.join();
    // Checked only after the join, as leaving the test with the thread still running would end the
    // whole program.
    EXPECT_TRUE(saved);
    EXPECT_EQ(broken.load(), 0) << "of " << reads.load() << " reads";
    // Nothing may remain under the temporary name beside the picture once the saves are done.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << "the temporary was left behind";
    EXPECT_EQ(cardsOn(root), 0);
}

} // namespace
