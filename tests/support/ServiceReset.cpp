/*
 * Resets the game's singletons after the engine's services, and turns the recorded sound files
 * back into the names the game uses. The reset has a fixed start and end: the engine part sets the
 * writable folder, and the shop is loaded last, from that folder. The sound helpers read and clear
 * the engine's audio record, so they need the recording output.
 */
#include "support/ServiceReset.h"

#include "app/SpaceDirector.h"
#include "core/Game.h"
#include "core/SoundDirector.h"
#include "engine/audio/AudioRecord.h"
#include "platform/AdManager.h"
#include "platform/PlatformManager.h"
#include "progression/SPWorldTime.h"
#include "progression/ShopManager.h"
#include "scenes/RunTally.h"
#include "widgets/SPTimers.h"

namespace velvo_test {
namespace {

// The values a launch finds in the game state (they are never saved).
void resetCarriedValues(Game& game) {
    game.setGameScoreOnGameOver(0);
    game.setHeadShotsOnGameOver(0);
    game.setDifficultyCoeficent(0);
    game.setLastStairWidth(0);
    game.setLastStairCount(0);
    game.setDidShowLoading(false);
    RunTally::reset();
    game.setOpenDailyRewardASAP(false);
}

} // namespace

void resetGameServices(const ServiceOptions& options, const std::string& writableFolder) {
    // This comes first because it lets outstanding HTTP requests complete and switches the folder
    // before any game state is reset.
    resetEngineServices(options, writableFolder);

    SPWorldTime::getInstance()->resetForTests();
    SPWorldTimeRequest::setEndpoints({kRefusedTimeUrl, kRefusedTimeUrl});
    SPTimers::setDeviceClock(nullptr);
    SPTimers::getInstance()->clear_world_timers();
    resetCarriedValues(*Game::getInstance());
    SpaceDirector::destroyInstance();
    SpaceDirector::setFrameSizeSource({});

    PlatformManager::setNativeHelper(nullptr);
    PlatformManager::configure({});
    PlatformManager::setListener(nullptr);
    PlatformManager::setShareDidFinishCallBack(nullptr);
    PlatformManager::setNameCallBack(nullptr);
    PlatformManager::setName2CallBack(nullptr);
    // The video call-back stays: the rewarded videos registered it once.
    AdManager::getInstance()->setDelegate(nullptr);

    // Its first use loads it, so without a reload it is left alone altogether.
    if (options.reloadShop && !writableFolder.empty()) {
        ShopManager* shop = ShopManager::getInstance();
        // Cleared before the load, so that preload() runs without a delegate left by an earlier
        // test.
        shop->setDelegate(nullptr);
        shop->preload();
    }
}

// Asks for the path of a placeholder name and splits it at the '|' to learn what surrounds a name.
// Were that "sounds/|.mp3", then "/r/sounds/voices/ev_x.mp3" would match at 2, its name would
// start at 2 + 1 + 7 = 10 and run for 25 - 4 - 10 = 11 characters: "voices/ev_x".
std::vector<std::string> soundsHeard(const std::string& prefix) {
    // A sound's file is "<root>/<before><name><after>".
    const std::string pattern = SoundDirector::fullSoundPath("|");
    const std::string before = pattern.substr(0, pattern.find('|'));
    const std::string after = pattern.substr(pattern.find('|') + 1);
    std::vector<std::string> names;
    for (const std::string& path : audioRecord().effectsPlayed()) {
        const std::size_t start = path.rfind("/" + before);
        // Files that do not fit the pattern are skipped, not reported.
        if (start == std::string::npos || !path.ends_with(after)) continue;
        const std::size_t from = start + 1 + before.size();
        const std::string name = path.substr(from, path.size() - after.size() - from);
        if (name.starts_with(prefix)) names.push_back(name);
    }
    return names;
}

void forgetSounds() { audioRecord().clear(); }

} // namespace velvo_test
