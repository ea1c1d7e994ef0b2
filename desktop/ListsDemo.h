#pragma once
// `velvo --demo lists`: the list widgets on one screen, a paged strip of cards
// with its page dots above a grid of sixty tiles whose cells are recycled.
// Until the player touches or turns the wheel, a short script of swipes,
// flings and taps plays by itself, so headless screenshots show the widgets
// moving.
namespace ve {
class Application;
}

namespace velvo {

// The application that shows the demo; the shell owns it.
ve::Application* createListsDemo();

} // namespace velvo
