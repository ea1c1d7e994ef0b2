// `velvo --headless --tour DIR`: every screen of the walk gets its picture,
// a decodable PNG of the window's size, and the tour cleans up after itself.
#include <filesystem>
#include <regex>

#include "desktop/Tour.h"
#include "desktop/command_line.h"
#include "engine/base/Ref.h"
#include "engine/platform_testing.h"
#include "engine/base/Director.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace {

// Runs the tour as a separate velvo process, then checks what it left on disk and on its output
// against the step list compiled into this test. The step list drives the checks, so a step added
// to the tour is covered without an edit here.
TEST(Tour, WritesOnePictureOfTheWindowSizePerScreenAndLeavesNoDataBehind) {
    velvo_test::TempFolder work;
    // Only the scratch folder is created beforehand; is_empty below throws on a path that does not
    // exist, so it has to be there even if the tour never touches it.
    const std::string shots = work.path() + "shots", scratch = work.path() + "tmp";
    std::filesystem::create_directories(scratch);
    // No VELVO_DATA_DIR: the tour makes its own folder (under TMPDIR) and removes it.
    const auto run = desktop_test::runVelvo("--headless --tour '" + shots + "' --size 360x640",
                                            "env -u VELVO_DATA_DIR TMPDIR='" + scratch + "'", work.path() + "log");
    ASSERT_EQ(run.status, 0) << run.output << run.log;
    EXPECT_TRUE(std::filesystem::is_empty(scratch)) << "the tour's own data folder is left behind";

    const auto& steps = velvo::tourSteps();
    // A lower bound on the walk: each of these names must be among the steps, but their order is
    // not compared and further steps are allowed.
    const std::vector<std::string> expected = {"loading",  "rate_popup",  "menu",     "settings", "settings_haptics",
                                               "share",    "shared",      "exit_menu", "run_hud", "exit_run",
                                               "boss",     "continue",    "gameover", "coins_given",
                                               "boss_list", "boss_list_completed", "bonus_machine_spin",
                                               "bonus_machine_offer", "bonus_machine_video_spin", "bonus_machine_ok",
                                               "shop_page_0", "shop_gun_info", "shop_roulette", "shop_page_999",
                                               "outfits_page_3", "outfits_put_on", "outfits_page_999"};
    std::vector<std::string> names;
    for (const auto& step : steps) names.push_back(step.screen);
    for (const std::string& name : expected)
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " is not on the tour";

    // Counts the steps so that the newline total can be compared after the loop. With one matching
    // line per step, equal totals mean the tour printed nothing else to this output.
    std::size_t lines = 0;
    for (const auto& step : steps) {
        const std::string file = std::string(step.screen) + ".png";
        EXPECT_TRUE(std::regex_search(run.output, std::regex("tour: " + file + " \\(frame \\d+\\)\n"))) << file;
        ++lines;
        // Decoding goes through the engine's own texture cache in this process, which is why the
        // test empties the cache and drains the pool at its end.
        ve::Texture2D* picture = ve::TextureCache::getInstance()->addImage(shots + "/" + file);
        ASSERT_NE(picture, nullptr) << file << " is not a picture";
        EXPECT_EQ(picture->getPixelsWide(), 360) << file;
        EXPECT_EQ(picture->getPixelsHigh(), 640) << file;
    }
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), std::ptrdiff_t(lines)) << run.output;
    // The shared card itself is kept beside the pictures, at the window's size.
    ve::Texture2D* card = ve::TextureCache::getInstance()->addImage(shots + "/snapshot.png");
    ASSERT_NE(card, nullptr) << "the shared picture was not kept";
    EXPECT_EQ(card->getPixelsWide(), 360);
    EXPECT_EQ(card->getPixelsHigh(), 640);
    ve::TextureCache::getInstance()->removeAllTextures();
    ve::AutoreleasePool::current().drain();
}

// Walks two made-up steps inside this process. The first can never report its screen as reached;
// the second would at once, so a walk that carried on would raise arrivals to 2.
TEST(Tour, AStepThatCannotReachItsScreenIsNamedAndStopsTheWalk) {
    velvo_test::TempFolder work;
    auto surface = ve::SurfaceRenderer::create(16, 16);
    ASSERT_TRUE(surface);
    // Static storage lets the lambdas use the counter without a capture. The initializer runs only
    // once per process, so the separate assignment resets the count when the test is repeated.
    static int arrivals = 0;
    arrivals = 0;
    const std::vector<velvo::TourStep> steps = {
        {"nowhere", [](velvo::TourWalk&) { ++arrivals; }, nullptr, [](const velvo::TourWalk&) { return false; }, 0,
         5, nullptr},
        {"after", [](velvo::TourWalk&) { ++arrivals; }, nullptr, [](const velvo::TourWalk&) { return true; }, 0, 5,
         nullptr},
    };
    testing::internal::CaptureStderr();
    const int code = velvo::walkTour(steps, work.path() + "shots", *surface);
    // Capture ends before the first check, so that failure messages are not swallowed and the text
    // is at hand for them.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(said.find("tour step \"nowhere\""), std::string::npos) << said;
    EXPECT_EQ(arrivals, 1) << "the walk stops at the step that failed";
    EXPECT_FALSE(std::filesystem::exists(work.path() + "shots/nowhere.png"));
    ve::Director::getInstance()->end();
}

} // namespace
