#pragma once
// The seventeen long-term missions. Each has a target, a progress source and an
// outfit as reward. All mission state lives in the scrambled settings store, so
// the object holds nothing; every operation is static apart from getInstance.
// Game thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "progression/Shop.h"

// The state of one mission as the screens show it.
struct MissionItem {
    MISSION mission = MISSION_NONE;
    int target = 0;
    int completion = 0;
    int remaining = 0;             // target − completion, at least 0
    bool done = false;             // completion ≥ target
    std::string title;
    bool did_see_unlock = false;   // "didseemissunlock_%i"
    SHOP_ITEM reward = SHOP_ITEM_NONE;
};

class Missions : public ve::Ref {
public:
    // The world-synced timer the play-on-many-days missions count on.
    static constexpr const char* kTimerKey = "MissionTimerKey";

    // The shared instance; created on first use, never destroyed.
    static Missions* getInstance();

    // 0, 1, …, 16.
    static std::vector<MISSION> getMissions();
    static SHOP_ITEM getRewardByMission(MISSION mission);
    // The first mission in list order that rewards the outfit; MISSION_NONE if none.
    static MISSION getMissionByReward(SHOP_ITEM reward);
    // The target; 1 for a value outside the list.
    static int getMissionTarget(MISSION mission);

    // Progress as the player sees it: computed from the owned guns (0), the
    // level reached (5..7) or, while world time is known, the seconds on the
    // mission timer (14..16, at most the target); otherwise the stored
    // counter "xmission_%i".
    static int get_mission_target_completion(MISSION mission);
    // Both store the counter and, the first time the target is reached, show
    // the completion banner and mark it seen ("didseemissunlock_notify_%i").
    static void set_mission_target_completion(MISSION mission, int value);
    static void increase_mission_target_completion(MISSION mission, int amount);

    static MissionItem getMissionState(MISSION mission);

    static bool get_did_see_unlocked_notification(MISSION mission);
    static void set_did_see_unlocked_notification(MISSION mission);

protected:
    Missions() = default;
    ~Missions() override = default;

private:
    // Shows and marks the notice of a mission whose target is reached, once.
    static void notify_if_reached(MISSION mission, int completion);
};
