#pragma once
// The banner that drops in over the main scene when a mission is completed:
// the mission's reward worn by a small gunman, held for 2 s, then gone. The
// game state asks for it through the presenter installed here, so that the
// rules never reach up into the screens.

class MissionBanner {
public:
    // Registers show() as the game's mission-banner presenter. Idempotent.
    static void install();
    // Drops the banner for `mission` in over the running scene. Nothing when
    // the main layer (node_tag::kMainLayer) is not in the running scene or a
    // banner already shows.
    static void show(int mission);
};
