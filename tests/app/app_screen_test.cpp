// The screen service: size classes and the factors derived from them, the
// full-height aspect size, atlas folders, the skeleton cache and the flash.
#include <string>

#include "app/app_testing.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"

namespace {

using app_test::GameTest;
using ScreenMetrics = GameTest;

// Checks SpaceDirector by feeding it device sizes and comparing the answers with tables of
// expected values. The service keeps the first size it reads, so this helper destroys the instance
// before installing a new source; changing the source alone would leave the old class in force.
// Later tests use the same service to fill and query the skeleton cache, and step the director to
// follow the flash over time. Each test starts with the shared fixture's empty running scene.
void useDevice(float w, float h) {
    SpaceDirector::destroyInstance();
    SpaceDirector::setFrameSizeSource([w, h] { return ve::Size(w, h); });
}

// The length test comes first because the subtraction is unsigned and would wrap round for a tail
// longer than the text.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(ScreenMetrics, ClassesFoldersAndScaleFactorsFollowTheDeviceSize) {
    struct Case {
        const char* what;
        float w, h;
        int type;
        const char* folder;
        // The last column is a multiplier: the expected physics factor is this value times the
        // engine's content scale at the time of the call.
        float content, font, ptmPerEngineScale;
    } cases[] = {
        {"720 x 1280 portrait", 720, 1280, 2, "HD", 768.0f / 576.0f, 1.125f, 2},
        {"1080 x 1920", 1080, 1920, 3, "HDR", 1536.0f / 1080.0f, 2.25f, 1},
        {"320 x 480", 320, 480, 1, "SD", 1.25f, 0.565f, 4},
        // Held in landscape at the first query: the short side (720) picks the
        // class, but the content scale still divides by the width 1280.
        {"1280 x 720 landscape", 1280, 720, 2, "HD", 768.0f / (0.8f * 1280.0f), 1.125f, 2},
        {"768 x 1024, the largest class 2", 768, 1024, 2, "HD", 768.0f / (0.8f * 768.0f), 1.125f, 2},
        {"769 x 1024, the smallest class 3", 769, 1024, 3, "HDR", 1536.0f / 769.0f, 2.25f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useDevice(c.w, c.h);
        // Set by hand, independent of the scale the service computes. For class 2 the physics
        // factor is then 2 x 1.5 = 3, and 4 once the scale becomes 2.
        director()->setContentScaleFactor(1.5f);
        EXPECT_EQ(SpaceDirector::getDeviceSize(), ve::Size(c.w, c.h));
        EXPECT_EQ(SpaceDirector::getDeviceSizeType(), c.type);
        EXPECT_EQ(SpaceDirector::getResourceSearchPaths(), std::vector<std::string>{c.folder});
        EXPECT_NEAR(SpaceDirector::getContentScaleFactor(), c.content, 1e-5f);
        EXPECT_FLOAT_EQ(SpaceDirector::getFontScaleFactor(), c.font);
        // The physics factor follows the engine's content scale of the moment.
        EXPECT_FLOAT_EQ(SpaceDirector::getPhysicsParserPtmFactor(), c.ptmPerEngineScale * 1.5f);
        director()->setContentScaleFactor(2.0f);
        EXPECT_FLOAT_EQ(SpaceDirector::getPhysicsParserPtmFactor(), c.ptmPerEngineScale * 2.0f);
        // The engine's content scale is divided out again: in class 2, size 40 gives 40 x 1.125 /
        // 2 = 22.5.
        EXPECT_FLOAT_EQ(SpaceDirector::getScaledFontSize(40), 40 * c.font / 2.0f);
    }
}

TEST_F(ScreenMetrics, TheDeviceSizeIsReadOnceAndNeverAgain) {
    ve::Size frame(720, 1280);
    // Captured by reference, so the source itself would report the new size after the change
    // below; only the service's stored copy explains the old answer.
    SpaceDirector::setFrameSizeSource([&frame] { return frame; });
    EXPECT_EQ(SpaceDirector::getDeviceSize(), ve::Size(720, 1280));
    frame = ve::Size(1080, 1920);
    EXPECT_EQ(SpaceDirector::getDeviceSize(), ve::Size(720, 1280));
    EXPECT_EQ(SpaceDirector::getDeviceSizeType(), 2);
}

TEST_F(ScreenMetrics, TheEnginesFrameSizeIsTheDefaultSource) {
    // Has to precede the first query, since the size is read once. No source is installed here, so
    // the engine's size is used.
    director()->setFrameSize(ve::Size(320, 480));
    EXPECT_EQ(SpaceDirector::getDeviceSize(), ve::Size(320, 480));
    EXPECT_EQ(SpaceDirector::getResourceSearchPaths(), std::vector<std::string>{"SD"});
}

TEST_F(ScreenMetrics, FullHeightAspectSizeFromTheVisibleSize) {
    struct Case {
        // The height is the visible width x 1.77 and is kept even when it exceeds the visible
        // height; only the width gives way. For 600 x 800, 1062 exceeds 800, so the width becomes
        // 800 x 0.5625 = 450.
        ve::Size visible, expected;
    } cases[] = {
        {{1080, 1920}, {1080, 1911.6f}},
        // 1080 x 1.77 = 1911.6 exceeds 1800: the width shrinks to 1800 x 0.5625.
        {{1080, 1800}, {1012.5f, 1911.6f}},
        {{600, 800}, {450, 1062}},
    };
    for (const Case& c : cases) {
        // Drops the size computed for the previous row, which would otherwise be returned again.
        SpaceDirector::destroyInstance();
        director()->setFrameSize(c.visible);
        ve::Size size = SpaceDirector::getFHDAspectSize();
        EXPECT_NEAR(size.width, c.expected.width, 1e-2f) << c.visible.width << " x " << c.visible.height;
        EXPECT_NEAR(size.height, c.expected.height, 1e-2f) << c.visible.width << " x " << c.visible.height;
        // Computed once: a later change of the visible size does not move it.
        director()->setFrameSize(ve::Size(100, 100));
        EXPECT_EQ(SpaceDirector::getFHDAspectSize(), size);
    }
}

TEST_F(ScreenMetrics, SkeletonAndAtlasPathsResolveIntoTheScaleFolderOfTheClass) {
    struct Case {
        float w, h;
        // Without full scale the folder is half as large: class 3 goes from 1 to 0.5. Class 2
        // already uses 0.5 at full scale, and class 1 uses 0.25.
        bool fullScale;
        const char* atlasTail;
    } cases[] = {
        {1080, 1920, true, "spine/toggle/1/toggle.atlas"},
        {1080, 1920, false, "spine/toggle/0.5/toggle.atlas"},
        {720, 1280, true, "spine/toggle/0.5/toggle.atlas"},
        {320, 480, true, "spine/toggle/0.25/toggle.atlas"},
    };
    for (const Case& c : cases) {
        useDevice(c.w, c.h);
        EXPECT_TRUE(endsWith(SpaceDirector::get_full_atlas_path("spine/toggle/", "toggle", c.fullScale), c.atlasTail))
            << c.w << " x " << c.h << " full " << c.fullScale << ": "
            << SpaceDirector::get_full_atlas_path("spine/toggle/", "toggle", c.fullScale);
    }
    // The flag chooses the file form: true for the binary .skel, false for .json.
    EXPECT_TRUE(endsWith(SpaceDirector::get_full_skeleton_path("spine/toggle/", "toggle", true), "toggle/toggle.skel"));
    EXPECT_TRUE(endsWith(SpaceDirector::get_full_skeleton_path("spine/toggle/", "toggle", false), "toggle/toggle.json"));
    velvo_test::LogCapture quiet;
    // A skeleton that does not exist gives an empty path, not a path to a missing file.
    EXPECT_EQ(SpaceDirector::get_full_skeleton_path("spine/none/", "none", true), "");
}

TEST_F(ScreenMetrics, TheSkeletonCacheKeepsTheFirstDataOfAName) {
    useDevice(720, 1280);
    SpaceDirector::preload_spine_json_data("spine/toggle/", "toggle", true, true);
    ve::SkeletonDataPtr first = SpaceDirector::get_spine_data_from_cache("toggle");
    ASSERT_NE(first, nullptr);
    // Shows that real data was loaded, so the pointer comparisons below mean something.
    EXPECT_FALSE(first->animations.empty());

    // The same name from another folder (here the JSON form) leaves the entry alone.
    SpaceDirector::preload_spine_json_data("spine/toggle/", "toggle", false, true);
    EXPECT_EQ(SpaceDirector::get_spine_data_from_cache("toggle"), first);

    // A node made from the cache shares its data instead of loading again.
    ve::SkeletonNode* node = SpaceDirector::get_spine_skeleton_animation("spine/elsewhere/", "toggle", true, true);
    ASSERT_NE(node, nullptr);
    // Compares pointers, not contents. The lookup goes by name alone, so the folder given for the
    // node plays no part once the name is cached.
    EXPECT_EQ(node->getSkeletonData(), first);
    EXPECT_EQ(SpaceDirector::get_spine_data_from_cache("never_loaded"), nullptr);
}

TEST_F(ScreenMetrics, MissingSkeletonFilesLeaveAnEmptyEntryAndNoNode) {
    velvo_test::LogCapture quiet;
    SpaceDirector::preload_spine_json_data("spine/none/", "ghost", true, true);
    // Through this getter a failed preload looks the same as a name that was never loaded.
    EXPECT_EQ(SpaceDirector::get_spine_data_from_cache("ghost"), nullptr);
    EXPECT_EQ(SpaceDirector::get_spine_skeleton_animation("spine/none/", "ghost", true, true), nullptr);
    // Not cached, but its files exist: loaded from them.
    ve::SkeletonNode* node = SpaceDirector::get_spine_skeleton_animation("spine/explosion/", "explosion", true, false);
    ASSERT_NE(node, nullptr);
    // Loading a node straight from its files does not fill the cache; only the preload call does.
    EXPECT_EQ(SpaceDirector::get_spine_data_from_cache("explosion"), nullptr);
    // The ghost files were asked for on purpose, so they are cleared from the engine's list of
    // files not found.
    ve::FileUtils::getInstance()->clearMisses();
}

TEST_F(ScreenMetrics, TheFlashCoversTheSceneFadesAndCallsBackOnce) {
    int done = 0;
    SpaceDirector::flashScreen([&done] { ++done; });
    // The fixture's scene starts empty, so the only child must be the flash.
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    ve::Node* flash = scene->getChildren().front();
    EXPECT_EQ(flash->getLocalZOrder(), 101);
    EXPECT_EQ(flash->getOpacity(), 100);
    EXPECT_EQ(flash->getAnchorPoint(), ve::Vec2::zero());
    EXPECT_EQ(flash->getContentSize(), scene->getContentSize());

    step(2);  // the 0.02 s fade-in is over
    EXPECT_EQ(flash->getOpacity(), 255);
    // 18 more frames make 20, or 0.333 s: past the 0.02 s fade-in and 0.1 s hold, and inside the
    // 0.4 s fade-out.
    stepSeconds(0.3f);
    EXPECT_LT(flash->getOpacity(), 255);
    EXPECT_EQ(done, 0);
    stepSeconds(0.25f);  // 0.02 + 0.1 + 0.4 have passed
    EXPECT_EQ(done, 1);
    // The flash has removed itself from the scene by the time the callback has been seen.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Extra frames after the end would expose a callback that fires again.
    step(10);
    EXPECT_EQ(done, 1);
}

} // namespace
