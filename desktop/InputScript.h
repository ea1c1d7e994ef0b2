#pragma once
// The plain-text input file that `--record` writes and `--replay` reads; the
// same format written by hand drives the game with taps and back-key presses
// at given frames.
//
//   # comments start with '#', anywhere on a line; blank lines are skipped
//   velvo-input version 1 seed 7 size 450x800 frames 600
//   240 down 0.5 0.4
//   240 up 0.5 0.4
//   300 back
//
// The header comes first: the format version, the seed of the shared random
// generator and the window size, in that order, then optionally the frames
// the run lasts. Each event line is a frame number (1 = the first frame of
// the launch, never going backwards), a kind (down, move, up, back) and, for
// touches, x and y as fractions of the window, 0..1 with the origin at the
// bottom left, as in the scene. Touches are one finger's.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/TimedInput.h"

namespace velvo {

struct InputScript {
    static constexpr int kVersion = 1;

    struct Event {
        unsigned frame = 0;
        ve::InputEvent::Kind kind = ve::InputEvent::Kind::Down;
        double x = 0, y = 0;  // fractions of the window (touches only)
    };

    uint64_t seed = 0;
    int width = 450, height = 800;
    unsigned frames = 0;  // the run's length; 0 when the file does not say
    std::vector<Event> events;

    // The frame of the last event, 0 without events.
    unsigned lastFrame() const { return events.empty() ? 0 : events.back().frame; }

    // World points of a window of `size` to fractions, and back.
    static Event fromInput(const ve::TimedInput& input, ve::Size size);
    ve::TimedInput toInput(const Event& event, ve::Size size) const;
};

// Reads `text`. False with `error` set to "line N: what is wrong" at the
// first fault: no header, a format version other than kVersion, a malformed
// line, an unknown kind, a frame of 0 or going backwards, a coordinate
// outside 0..1, an event after the frames the header gives.
bool parseInputScript(const std::string& text, InputScript& script, std::string& error);
// The same for a file; `error` starts with the path.
bool readInputScript(const std::string& path, InputScript& script, std::string& error);

// The file's text: a comment line, the header (with frames when above 0),
// one line per event. Coordinates keep enough digits to give back the same
// world points in a window of the same size.
std::string formatInputScript(const InputScript& script);

} // namespace velvo
