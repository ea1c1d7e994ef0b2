/*
 * Starts the game in two stages and handles its trips to the background and back. The first stage
 * sets the frame interval, search paths and content scale, then runs a scene holding the start-up
 * screen. An action on that scene calls the second stage, which fills the physics, skeleton, sound
 * and picture caches from the tables at the top, starts the platform services and replaces the
 * scene with the game's. Screen-dependent values come from SpaceDirector, so the search paths and
 * the scale must be set before pictures or shapes are loaded.
 */
#include "app/AppDelegate.h"

#include <string>

#include "app/PreloadScreen.h"
#include "app/SpaceDirector.h"
#include "core/Game.h"
#include "core/SPFileModel.h"
#include "core/SPUserDefault.h"
#include "core/Settings.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "physics/GB2ShapeCache.h"
#include "platform/AdManager.h"
#include "platform/PlatformManager.h"
#include "progression/Missions.h"
#include "progression/SPWorldTime.h"
#include "scenes/GameScene.h"
#include "scenes/MissionBanner.h"
#include "widgets/SPTimers.h"

namespace {

constexpr float kFrameInterval = 1.0f / 60.0f;
constexpr const char* kShapeFile = "physics/guns2.plist";
constexpr int kRewardedVideoForShop = 2;

struct SkeletonToPreload {
    const char* folder;
    const char* name;
};
constexpr SkeletonToPreload kSkeletons[] = {
    {"spine/toggle/", "toggle"},
    {"spine/railgun/", "railGunEffect"},
    {"spine/sparkgun/", "lightning"},
    {"spine/bfg/", "BFG"},
    {"spine/legendary_char/", "legendary_outfits_character"},
    {"spine/outfit_unlock/", "outfits_unlock"},
    {"spine/bats/", "aura_bats"},
    {"spine/butterflyes/", "auraButterFlyes"},
    {"spine/skulls/", "aura_skulls"},
    {"spine/force/", "auraForce"},
    {"spine/general/", "aura_general"},
    {"spine/explosion/", "explosion"},
};

// A sound name, or a numbered run of them: prefix + first .. prefix + last.
struct SoundsToPreload {
    const char* name;
    // Both ends are inclusive: {"ev_foot_", 1, 4} asks for ev_foot_1 to ev_foot_4. A gap in the
    // numbering needs a row of its own, as with the reload sounds, where 19 to 21 and 31 to 39 are
    // left out.
    int first = 0, last = 0;  // 0, 0: the name alone
};
constexpr SoundsToPreload kSounds[] = {
    {"ev_coin"},
    {"ev_foot_", 1, 4},
    {"ev_foot_boss_", 1, 2},
    {"ev_foot_boss_land"},
    {"reloads/ev_reload_", 1, 18},
    {"reloads/ev_reload_", 22, 30},
    {"reloads/ev_reload_", 40, 75},
    {"ev_boss_appear_land"},
    {"ev_boss_appear_spin"},
    {"ev_hit_head"},
    {"ev_hit_torso"},
    {"ev_ricco_", 1, 4},
    {"ev_ricco_space_", 1, 3},
    {"bg_1"},
    {"lamps/ev_shop_open_1"},
    {"ev_back_to_game"},
    {"ev_timer_", 1, 2},
    {"ev_level_up"},
    {"ev_shop_bought"},
    {"ev_shop_random"},
    {"ev_armor_hit"},
    {"ev_armor_equip"},
    {"voices/ev_door_open"},
    {"voices/ev_nice_job_voice"},
    {"voices/ev_completed_voice"},
    {"voices/ev_sucksass_voice"},
    {"voices/ev_voice_hit_", 1, 3},
    {"voices/ev_voice_boss_fight"},
    {"voices/ev_headshot_2"},
    {"voices/ev_voice_godlike"},
    {"voices/ev_voice_impossible"},
    {"voices/ev_voice_like_a_boss"},
    {"voices/ev_voice_master"},
    {"voices/ev_voice_monster"},
    {"voices/ev_voice_unstoppable"},
    {"coins/ev_ad_coins"},
    {"coins/ev_daily_button_reward"},
    {"ev_slot_random"},
    {"ev_slot_unlock"},
    {"ev_slot_coins_addon"},
    {"ev_slot_gun_unlock"},
    {"machine/ev_slot_item_appear"},
    {"machine/ev_slot_machine_appear"},
    {"machine/ev_slot_machine_start"},
    {"lamps/ev_lamp_apocal"},
    {"lamps/ev_lamp_fluorescent"},
    {"lamps/ev_lamp_space"},
    {"lamps/ev_lamp_daily"},
    {"lamps/ev_lamp_epic"},
    {"lamps/ev_lamp_assasins"},
    {"ev_lamp_explosive"},
    {"ev_outfits_lockers"},
    {"ev_mission_comp"},
    {"ev_outfit_select"},
    {"ev_outfit_put_on"},
};

// Requested without a callback: the second stage does not wait for these, it just gets them into
// the texture cache early.
constexpr const char* kPicturesInBackground[] = {
    "bosslist/popup.png", "shop/lamp_beam.png", "shop/scifi.png", "outfits_shop/light-dark.png"};

constexpr const char* kWorldSyncedTimers[] = {"DailyrewardTimeKey", "MissionTimerKey"};

void preloadSounds() {
    for (const SoundsToPreload& s : kSounds) {
        // Both bounds must be zero for a plain name, so a run such as 0 to 3 would still be
        // expanded below.
        if (s.first == 0 && s.last == 0) {
            SoundDirector::preloadSoundByPath(s.name);
            continue;
        }
        for (int n = s.first; n <= s.last; ++n) SoundDirector::preloadSoundByPath(s.name + std::to_string(n));
    }
}

} // namespace

bool AppDelegate::applicationDidFinishLaunching() {
    ve::Director* director = ve::Director::getInstance();
    director->setAnimationInterval(kFrameInterval);
    // Lookups try the screen class's folder before the resource roots.
    ve::FileUtils::getInstance()->setSearchPaths(SpaceDirector::getResourceSearchPaths());
    // The search-path call above has already made SpaceDirector read and keep the device size, so
    // folder and scale rest on the same reading. The scale has to be in place before PreloadScreen
    // is built, because building it fixes the aspect size that SpaceDirector computes once from
    // the visible size.
    director->setContentScaleFactor(SpaceDirector::getContentScaleFactor());
    SoundDirector::preload_sounds();

    ve::Scene* scene = ve::Scene::create();
    scene->addChild(PreloadScreen::create());
    director->runWithScene(scene);
    // The wait runs as an action on the scene, so the second stage is called from the frame loop
    // after launch has returned, and the start-up screen can be drawn before the heavy loading.
    // The callback holds this object's bare pointer, so the delegate must outlive the scene.
    scene->runAction(ve::Sequence::create({
        ve::DelayTime::create(kSplashSeconds),
        ve::CallFunc::create([this] { didFinishLaunchingSplashScreen(); }),
    }));
    return true;
}

void AppDelegate::didFinishLaunchingSplashScreen() {
    if (secondStageDone_) return;
    // Set before the work starts, so a call arriving while the stage is still running also returns
    // at once.
    secondStageDone_ = true;

    // The services below the screens get what they need from above here, once.
    GB2ShapeCache::sharedGB2ShapeCache()->setPtmFactorSource(&SpaceDirector::getPhysicsParserPtmFactor);
    MissionBanner::install();
    Missions::getInstance();  // the coin missions start listening to coins

    // Comes after the factor source is installed above and after launch has set the engine's
    // content scale, which that factor multiplies.
    GB2ShapeCache::sharedGB2ShapeCache()->preloadPhysicsJson(kShapeFile);
    // The two flags choose the packed file and the full-scale atlas. On the largest screen class
    // the BFG row therefore loads spine/bfg/BFG.skel with spine/bfg/1/BFG.atlas.
    for (const SkeletonToPreload& s : kSkeletons) SpaceDirector::preload_spine_json_data(s.folder, s.name, true, true);
    if (PlatformManager::haptic_available()) Settings::set_first_state_as_enabled(SETTINGS_TYPE_HAPTIC);
    // With 0 as the default, a missing key and a stored zero look the same, and both lead to a new
    // requirement.
    if (SPUserDefault::getInstance()->getIntegerForKey("current_level_requarement", 0) == 0)
        Game::generateLevelRequarement();
    preloadSounds();
    for (const char* picture : kPicturesInBackground) ve::TextureCache::getInstance()->addImageAsync(picture, nullptr);

    PlatformManager::playServicesInit();
    PlatformManager::analyticsInit();
    PlatformManager::analyticsStartSession();
    AdManager::getInstance()->fetch_VideoAd(kRewardedVideoForShop);

    // Read once, so the first-session test and the count stored at the end use the same number:
    // session 0 sets the promotions sequence and then stores 1.
    const int session = Game::getSession();
    // The country is asked for only when the window has not been seen before.
    if (!PlatformManager::didSeeGdrpWindowOnce() && PlatformManager::isCountryGDRP())
        PlatformManager::openGDRP_window();
    if (Game::is_gplay_connected()) PlatformManager::signin(true);

    // The timers are marked before the world time is initialised, so both marks are in place when
    // it starts.
    for (const char* timer : kWorldSyncedTimers) SPTimers::getInstance()->set_timer_sync_world(timer);
    SPWorldTime::getInstance()->init();

    if (session == 0) Game::setPromotionsSequence();
    ve::Director::getInstance()->replaceScene(GameScene::createScene());
    // Written last, so a launch that ends earlier in this stage does not reach the count.
    SPUserDefault::getInstance()->setIntegerForKey("Ses", session + 1);
}

void AppDelegate::applicationDidEnterBackground() {
    // The frame loop stops first, so that code driven by frames makes no further changes while the
    // stores below are written.
    ve::Director::getInstance()->stopAnimation();
    ve::AudioEngine::getInstance()->pauseAll();
    SPWorldTime::getInstance()->application_become_not_active();
    // The app may be killed from here on without a word: this frame's store
    // changes and every document's newest save reach the disk before it goes
    // (a save that failed, on a full disk, gets another chance).
    ve::UserDefault::getInstance()->commit();
    SPFileModel::saveDirtyDocuments();
}

// Undoes the three pauses in the order they were made; the saves need no counterpart.
void AppDelegate::applicationWillEnterForeground() {
    ve::Director::getInstance()->startAnimation();
    ve::AudioEngine::getInstance()->resumeAll();
    SPWorldTime::getInstance()->application_become_active();
}
