#pragma once
// The one-by-one touch listener every widget installs: it swallows the touches
// it claims and hands the four phases to the widget's own handlers.
#include "engine/base/EventDispatcher.h"

// `widget` is not retained: the listener is bound to it and goes with its
// cleanup. Autoreleased.
template <class Widget>
ve::EventListenerTouchOneByOne* makeWidgetTouchListener(Widget* widget) {
    ve::EventListenerTouchOneByOne* listener = ve::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [widget](ve::Touch* t) { return widget->onTouchBegan(t); };
    listener->onTouchMoved = [widget](ve::Touch* t) { widget->onTouchMoved(t); };
    listener->onTouchEnded = [widget](ve::Touch* t) { widget->onTouchEnded(t); };
    listener->onTouchCancelled = [widget](ve::Touch* t) { widget->onTouchCancelled(t); };
    return listener;
}
