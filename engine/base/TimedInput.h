#pragma once
// Input that reaches the game at given frames. The window hands its clicks
// and keys over for the next frame, a replay hands over a whole recording
// at once; either way each event is dispatched during its frame from a
// scheduler update at kInputPriority, the moment the autoplay bot taps too,
// so an input reaches the game at the same point of the same frame however
// it was made. A recording (InputRecorder) notes that frame for each event.
// Game thread only.
#include <cstddef>
#include <deque>
#include <vector>

#include "engine/base/EventDispatcher.h"

namespace ve {

// Scheduler priority of everything that feeds input: before every node's update.
constexpr int kInputPriority = -100;

struct TimedInput {
    unsigned frame = 0;  // the director's frame (Director::getTotalFrames during its step)
    InputEvent event;
};

class InputFeed {
public:
    InputFeed() = default;
    ~InputFeed() { detach(); }
    InputFeed(const InputFeed&) = delete;
    InputFeed& operator=(const InputFeed&) = delete;

    // Delivers from the director's scheduler until detached or until
    // Director::end (attach again after it).
    void attach();
    void detach();
    bool attached() const { return attached_; }

    // Queues `input` after everything queued before it; frames must not go
    // backwards (an input for a frame already gone goes out in the next frame).
    void push(const TimedInput& input);
    // For the frame after the current one: what the window gets between frames.
    void pushForNextFrame(const InputEvent& event);
    std::size_t pending() const { return queue_.size(); }

    // Dispatches what is due at the current frame; the scheduled update calls it.
    void deliverDue();

private:
    std::deque<TimedInput> queue_;
    bool attached_ = false;
};

// Notes every input the event dispatcher is handed, with its frame, until
// stopped (or destroyed). One at a time: it is the dispatcher's observer.
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder() { stop(); }
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    void start();
    void stop();
    const std::vector<TimedInput>& inputs() const { return inputs_; }

private:
    std::vector<TimedInput> inputs_;
    bool recording_ = false;
};

} // namespace ve
