#pragma once
// One finger on the screen, driven through the engine's dispatcher: down,
// moves (optionally with frames stepped after each), up where it stands.
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"

namespace widget_test {

struct Finger {
    void press(ve::Vec2 where) {
        at = where;
        events()->dispatchTouchBegan(kId, at);
    }
    // `moves` equal moves adding up to `by`, with `framesBetween` frames of
    // 1/60 s after each.
    void drag(ve::Vec2 by, int moves = 1, int framesBetween = 0) {
        for (int i = 0; i < moves; ++i) {
            at += by / float(moves);
            events()->dispatchTouchMoved(kId, at);
            for (int f = 0; f < framesBetween; ++f) ve::Director::getInstance()->step(1.0f / 60.0f);
        }
    }
    void lift() { events()->dispatchTouchEnded(kId, at); }

    static ve::EventDispatcher* events() { return ve::Director::getInstance()->getEventDispatcher(); }
    static constexpr int kId = 0;
    ve::Vec2 at;
};

} // namespace widget_test
