/*
 * Measures missions against fixed targets and offers a one-time notice when a target is reached. A
 * mission's number is its row in one table, and the row's source decides whether progress is
 * computed from guns, level or timer, or read from a stored counter. Changes arrive through the
 * set and increase methods, which write the counter and then pass a completion to
 * notify_if_reached. getInstance has to run once before collected coins count, because it
 * registers the observer that feeds the coin missions.
 */
#include "progression/Missions.h"

#include <algorithm>
#include <iterator>

#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "progression/SPWorldTime.h"
#include "progression/ShopManager.h"
#include "widgets/SPTimers.h"

namespace {

// Where a mission's progress comes from.
enum class Progress {
    owned_guns,     // owned guns minus the starting one
    stored,         // the counter "xmission_%i"
    level_reached,  // "level_reached" + 1
    days_played,    // seconds on the world-time timer; the counter without world time
};

struct MissionRow {
    const char* title;  // "%i" takes the target, or the days for the day missions
    int target;
    // Kept apart from the target because the day missions measure in seconds: mission 14 has the
    // target 864000, but its title shows 10.
    int title_number;   // 0: the target
    Progress progress;
    int reward;
};

constexpr int kDay = 86400;
// The missions that count coins collected.
constexpr MISSION kCoinMissions[] = {MISSION(8), MISSION(9), MISSION(10)};

// A row's position is the mission number used in the store keys, so moving a row would attach
// saved counters and notices to another mission. kCoinMissions also picks its rows by position.
constexpr MissionRow kMissions[] = {
    {"Unlock %i guns", 3, 0, Progress::owned_guns, 10001},
    {"Play %i times", 25, 0, Progress::stored, 10006},
    {"Score\n%i headshots", 100, 0, Progress::stored, 10012},
    {"Score\n%i headshots", 500, 0, Progress::stored, 10004},
    {"Score\n%i headshots", 2500, 0, Progress::stored, 10005},
    {"Reach level %i", 25, 0, Progress::level_reached, 10002},
    {"Reach level %i", 100, 0, Progress::level_reached, 10008},
    {"Reach level %i", 500, 0, Progress::level_reached, 10007},
    {"Collect %i coins", 1000, 0, Progress::stored, 10015},
    {"Collect %i coins", 5000, 0, Progress::stored, 10011},
    {"Collect %i coins", 25000, 0, Progress::stored, 10010},
    {"Shoot %i bullets", 5000, 0, Progress::stored, 10003},
    {"Shoot %i bullets", 25000, 0, Progress::stored, 10013},
    {"Shoot %i bullets", 50000, 0, Progress::stored, 10009},
    {"Play the game\n%i days", 10 * kDay, 10, Progress::days_played, 10014},
    {"Play the game\n%i days", 20 * kDay, 20, Progress::days_played, 10016},
    {"Play the game\n%i days", 30 * kDay, 30, Progress::days_played, 10017},
};
static_assert(std::size(kMissions) == MISSION_COUNT);

const MissionRow* row(MISSION mission) {
    return (mission >= 0 && mission < MISSION_COUNT) ? &kMissions[mission] : nullptr;
}

// Titles are short printf patterns with one number, like the store's keys.
std::string key(const char* pattern, int number) { return SPUserDefault::numberedKey(pattern, number); }

std::string counter_key(MISSION mission) { return key("xmission_%i", mission); }
std::string notify_key(MISSION mission) { return key("didseemissunlock_notify_%i", mission); }

int stored_counter(MISSION mission) {
    return SPUserDefault::getInstance()->getIntegerForKey(counter_key(mission), 0);
}

// Seconds since the world-synced mission timer started, within 0..target. A
// timer that never started has counted nothing (its time left reads 0, which
// taken as it stands would pass for a finished mission).
int seconds_on_mission_timer(int target) {
    const SPTimers* timers = SPTimers::getInstance();
    if (timers->getTimeStart(Missions::kTimerKey) == 0) return 0;
    // With a target of 864000 and 777600 seconds left, the progress is 86400, one day. The clamp
    // holds the result in range if the time left is negative or above the target.
    return std::clamp(target - timers->getTimeLeft(Missions::kTimerKey, target), 0, target);
}

} // namespace

Missions* Missions::getInstance() {
    // The initialiser of the static runs once, so later calls do not add a second observer, which
    // would count the same coins twice.
    static Missions* instance = [] {
        Game::addCoinsObserver([](int amount) {
            // The full amount goes to all three counters, so the missions for 1000, 5000 and 25000
            // coins advance side by side.
            for (MISSION mission : kCoinMissions) increase_mission_target_completion(mission, amount);
        });
        return new Missions();
    }();
    return instance;
}

std::vector<MISSION> Missions::getMissions() {
    std::vector<MISSION> missions;
    for (int m = 0; m < MISSION_COUNT; ++m) missions.push_back(MISSION(m));
    return missions;
}

SHOP_ITEM Missions::getRewardByMission(MISSION mission) {
    const MissionRow* r = row(mission);
    return r ? SHOP_ITEM(r->reward) : SHOP_ITEM_NONE;
}

MISSION Missions::getMissionByReward(SHOP_ITEM reward) {
    for (int m = 0; m < MISSION_COUNT; ++m)
        if (kMissions[m].reward == reward) return MISSION(m);
    return MISSION_NONE;
}

int Missions::getMissionTarget(MISSION mission) {
    const MissionRow* r = row(mission);
    return r ? r->target : 1;
}

int Missions::get_mission_target_completion(MISSION mission) {
    const MissionRow* r = row(mission);
    if (!r) return stored_counter(mission);
    switch (r->progress) {
    case Progress::owned_guns:
        // Four owned guns give 3, which completes mission 0.
        return int(ShopManager::getInstance()->get_items_purchased(SHOP_ITEMS_CATEGORY_GUNS).size()) - 1;
    case Progress::level_reached:
        return Game::getLevelIndex() + 1;
    case Progress::days_played:
        // Without world time the timer is left alone and the stored counter stands in, so the two
        // sources can give different progress for the same mission.
        if (SPWorldTime::getInstance()->time_available()) return seconds_on_mission_timer(r->target);
        return stored_counter(mission);
    case Progress::stored:
        return stored_counter(mission);
    }
    return 0;
}

void Missions::notify_if_reached(MISSION mission, int completion) {
    if (completion < getMissionTarget(mission) || get_did_see_unlocked_notification(mission)) return;
    // Marked seen even when no banner could show (no main layer, one already
    // showing): a notice is offered once, never later.
    Game::show_mission_complete_notification(mission);
    set_did_see_unlocked_notification(mission);
}

// The notice is judged on a fresh read, not on `value`. For a computed mission the written counter
// may not count: storing 10 for mission 0 with two guns owned still reads as 1 of 3.
void Missions::set_mission_target_completion(MISSION mission, int value) {
    SPUserDefault::getInstance()->setIntegerForKey(counter_key(mission), value);
    notify_if_reached(mission, get_mission_target_completion(mission));
}

// Adds to the progress as read, so a coin counter of 990 plus 20 becomes 1010 and passes 1000. For
// a computed mission the sum of that progress and `amount` overwrites the counter, and the notice
// is judged on this sum without another read.
void Missions::increase_mission_target_completion(MISSION mission, int amount) {
    int value = get_mission_target_completion(mission) + amount;
    SPUserDefault::getInstance()->setIntegerForKey(counter_key(mission), value);
    notify_if_reached(mission, value);
}

// A mission outside the list gets the target 1, an empty title and no reward. Completion is not
// capped at the target: 1010 of 1000 gives remaining 0 and done true.
MissionItem Missions::getMissionState(MISSION mission) {
    MissionItem item;
    item.mission = mission;
    item.target = getMissionTarget(mission);
    item.completion = get_mission_target_completion(mission);
    item.remaining = std::max(0, item.target - item.completion);
    item.done = item.completion >= item.target;
    if (const MissionRow* r = row(mission)) {
        item.title = key(r->title, r->title_number ? r->title_number : r->target);
        item.reward = SHOP_ITEM(r->reward);
    }
    // A different flag from the banner's: set_did_see_unlocked_notification leaves this one
    // unchanged.
    item.did_see_unlock = SPUserDefault::getInstance()->getBoolForKey(key("didseemissunlock_%i", mission), false);
    return item;
}

bool Missions::get_did_see_unlocked_notification(MISSION mission) {
    return SPUserDefault::getInstance()->getBoolForKey(notify_key(mission), false);
}

void Missions::set_did_see_unlocked_notification(MISSION mission) {
    SPUserDefault::getInstance()->setBoolForKey(notify_key(mission), true);
}
