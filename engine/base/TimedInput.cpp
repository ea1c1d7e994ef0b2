/*
 * Hands queued input events to the event dispatcher once their frame comes, and records the events
 * the dispatcher reports. push fills the queue, and the update scheduled by attach calls
 * deliverDue to empty its due part. Feed and recorder both take the frame number from the
 * director.
 */
#include "engine/base/TimedInput.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

namespace ve {

namespace {
Director* director() { return Director::getInstance(); }
} // namespace

void InputFeed::attach() {
    // Scheduling again replaces the entry, so a feed outlives Director::end.
    attached_ = true;
    director()->getScheduler()->scheduleUpdate([this](float) { deliverDue(); }, this, kInputPriority, false);
}

void InputFeed::detach() {
    if (attached_) director()->getScheduler()->unscheduleUpdate(this);
    attached_ = false;
}

void InputFeed::push(const TimedInput& input) { queue_.push_back(input); }

void InputFeed::pushForNextFrame(const InputEvent& event) { push({director()->getTotalFrames() + 1, event}); }

void InputFeed::deliverDue() {
    const unsigned now = director()->getTotalFrames();
    EventDispatcher* events = director()->getEventDispatcher();
    // Only the front is tested, so an input for frame 5 queued behind one for frame 9 waits until
    // 9.
    while (!queue_.empty() && queue_.front().frame <= now) {
        // Popped first: a handler may queue more (or quit).
        const InputEvent event = queue_.front().event;
        queue_.pop_front();
        events->dispatch(event);
    }
}

void InputRecorder::start() {
    recording_ = true;
    director()->getEventDispatcher()->setInputObserver(
        [this](const InputEvent& event) { inputs_.push_back({director()->getTotalFrames(), event}); });
}

void InputRecorder::stop() {
    // Without this check, destroying a recorder that never started would clear another one's
    // observer.
    if (!recording_) return;
    recording_ = false;
    director()->getEventDispatcher()->setInputObserver(nullptr);
}

} // namespace ve
