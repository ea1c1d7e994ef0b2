// `velvo --headless --demo lists`: the demonstration of the list widgets runs
// without a display, plays its own script and writes its screenshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform_testing.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "support/ServiceFixture.h"

namespace {

// The screenshots are read back as pictures; the reset lets them go.
using ListsDemo = velvo_test::EngineServicesTest;

struct Outcome {
    int status = -1;
    std::string log;
};

Outcome runVelvo(const std::string& folder, const std::string& arguments) {
    const std::string logFile = folder + "velvo.log";
    const std::string line = "VELVO_DATA_DIR='" + folder + "' VELVO_AUDIO=silent '" + VELVO_BINARY_DIR + "/velvo' " +
                             arguments + " 2>'" + logFile + "' >/dev/null";
    Outcome run;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return run;
    run.status = ::pclose(pipe);
    if (FILE* log = std::fopen(logFile.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, log)) run.log += buffer;
        std::fclose(log);
    }
    return run;
}

// The colour at window pixel (x, y) of a screenshot.
ve::Color4B pixelAt(const std::string& file, int x, int y) {
    ve::Texture2D* shot = ve::TextureCache::getInstance()->addImage(file);
    if (!shot) return {};
    const uint8_t* p = &shot->getPixels()[(std::size_t(y) * shot->getPixelsWide() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST_F(ListsDemo, RunsHeadlessAndItsScriptTurnsThePage) {
    velvo_test::TempFolder folder;
    const std::string shots = folder.path() + "shots";
    const Outcome run = runVelvo(folder.path(), "--headless --demo lists --frames 120 --every 30 --screenshots '" + shots + "'");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.log.find("missing"), std::string::npos) << run.log;
    for (const char* name : {"frame_000030.png", "frame_000060.png", "frame_000090.png", "frame_000120.png"})
        EXPECT_TRUE(std::filesystem::exists(shots + "/" + name)) << name;
    // A corner of the strip's card: the first page's colour, then the second's
    // once the script's swipe has turned it.
    EXPECT_EQ(pixelAt(shots + "/frame_000030.png", 60, 160), ve::Color4B(232, 93, 117, 255));
    EXPECT_EQ(pixelAt(shots + "/frame_000120.png", 60, 160), ve::Color4B(247, 178, 43, 255));
}

TEST_F(ListsDemo, AnUnknownDemoIsRefused) {
    velvo_test::TempFolder folder;
    const Outcome run = runVelvo(folder.path(), "--headless --demo nothing --frames 1");
    EXPECT_EQ(WEXITSTATUS(run.status), 2);
    EXPECT_NE(run.log.find("no demo called \"nothing\""), std::string::npos) << run.log;
}

} // namespace
