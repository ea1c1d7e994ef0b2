// The desktop window: without a display to show it on, the player says so
// and fails instead of running in a window nobody can see.
#include "desktop/command_line.h"
#include "engine/platform_testing.h"

namespace {

TEST(Window, WithoutADisplayThePlayerSaysSoAndFails) {
    velvo_test::TempFolder data;
    // --frames bounds the run should a window open after all.
    const auto run = desktop_test::runVelvo("--frames 120",
                                            "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER VELVO_DATA_DIR='" +
                                                data.path() + "'",
                                            data.path() + "log");
    EXPECT_EQ(run.status, 1) << run.log;
    EXPECT_NE(run.log.find("velvo: no display"), std::string::npos) << run.log;
}

} // namespace
