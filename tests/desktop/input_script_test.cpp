// The input file: what is written reads back as the same events, and its
// fractions give back exactly the world points that were recorded.
#include <gtest/gtest.h>

#include "desktop/InputScript.h"

namespace {

using Kind = ve::InputEvent::Kind;
using velvo::InputScript;

TEST(InputScript, WrittenAndReadBackGivesTheSameEventsAndTheSamePoints) {
    // The points take in both corners of a window, fractions with no exact binary form such as
    // 1/3, and values just inside the far edge, where rounding would show first.
    struct Window {
        ve::Size size;
        std::vector<ve::Vec2> points;
    };
    const Window windows[] = {
        {{450, 800}, {{0, 0}, {450, 800}, {225, 320}, {123.456f, 0.75f}, {1.0f / 3, 799.999f}}},
        {{720, 1280}, {{360, 512}, {0.001f, 1279.5f}, {719.99994f, 40.0f}}},
    };
    for (const Window& w : windows) {
        InputScript script;
        // The largest unsigned 64-bit value. A reader that went through a signed or floating-point
        // type would not give it back exactly.
        script.seed = 18446744073709551615ull;
        script.width = int(w.size.width);
        script.height = int(w.size.height);
        script.frames = 900;
        unsigned frame = 1;
        // Three events per point on consecutive frames, so event i belongs to point i / 3: event 7
        // is the Move of point 2. The comparison below relies on this layout.
        for (ve::Vec2 p : w.points)
            for (Kind kind : {Kind::Down, Kind::Move, Kind::Up})
                script.events.push_back(InputScript::fromInput({frame++, {kind, p}}, w.size));
        script.events.push_back(InputScript::fromInput({frame, {Kind::Back, {}}}, w.size));

        InputScript read;
        std::string error;
        // The events go through the text form once, so any digits lost in writing or reading show
        // up in the points.
        ASSERT_TRUE(velvo::parseInputScript(velvo::formatInputScript(script), read, error)) << error;
        EXPECT_EQ(read.seed, script.seed);
        EXPECT_EQ(read.width, script.width);
        EXPECT_EQ(read.height, script.height);
        EXPECT_EQ(read.frames, 900u);
        ASSERT_EQ(read.events.size(), script.events.size());
        for (std::size_t i = 0; i < read.events.size(); ++i) {
            const ve::TimedInput back = read.toInput(read.events[i], w.size);
            const ve::TimedInput was = script.toInput(script.events[i], w.size);
            EXPECT_EQ(back.frame, was.frame) << i;
            EXPECT_EQ(back.event.kind, was.event.kind) << i;
            // The back key has no point of its own. With five points it is event 15, and 15 / 3
            // would index past the end of the list.
            if (was.event.kind == Kind::Back) continue;
            const ve::Vec2 recorded = w.points[i / 3];
            // Compared for exact equality with the point first recorded, not within a tolerance,
            // because a replay must feed the game the very same numbers.
            EXPECT_EQ(back.event.point.x, recorded.x) << "event " << i << " of " << w.size.width << " wide";
            EXPECT_EQ(back.event.point.y, recorded.y) << "event " << i << " of " << w.size.height << " high";
        }
    }
}

TEST(InputScript, AHandWrittenFileMayCarryCommentsBlankLinesAndSpaces) {
    // Comments stand on their own line and after content, and spaces or tabs may come before and
    // between the words. Both tap events are on frame 120, so frames may repeat.
    const std::string text =
        "# a tap in the middle, then the back key\n"
        "\n"
        "   velvo-input version 1 seed 9 size 300x500   # no frames: up to the last event\n"
        "120 down 0.5 0.5\n"
        "\t120   up 0.5   0.5 # the same frame\n"
        "\n"
        "200 back\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(velvo::parseInputScript(text, script, error)) << error;
    EXPECT_EQ(script.seed, 9u);
    EXPECT_EQ(script.width, 300);
    EXPECT_EQ(script.height, 500);
    // The header names no length, which is kept as 0. The last frame then comes from the final
    // event, 200.
    EXPECT_EQ(script.frames, 0u);
    ASSERT_EQ(script.events.size(), 3u);
    EXPECT_EQ(script.events[1].kind, Kind::Up);
    EXPECT_EQ(script.events[1].frame, 120u);
    EXPECT_EQ(script.events[2].kind, Kind::Back);
    EXPECT_EQ(script.lastFrame(), 200u);
    // The header's 300 by 500 turns the fractions into 0.5 * 300 = 150 and 0.5 * 500 = 250.
    const ve::TimedInput tap = script.toInput(script.events[0], {300, 500});
    EXPECT_EQ(tap.event.point, ve::Vec2(150, 250)) << "fractions of the window, from the bottom left";
}

} // namespace
