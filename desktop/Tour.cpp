#include "desktop/Tour.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bot/Bot.h"
#include "core/Game.h"
#include "desktop/RunTrace.h"
#include "desktop/Shell.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "progression/Shop.h"
#include "progression/ShopManager.h"
#include "scenes/CoinsGiveLayer.h"
#include "scenes/ContinueLayer.h"
#include "scenes/ExitLayer.h"
#include "scenes/GameOverLayer.h"
#include "scenes/GameScene.h"
#include "scenes/HudLayer.h"
#include "scenes/RatePopup.h"
#include "scenes/SettingsCell.h"
#include "scenes/SettingsLayer.h"
#include "scenes/ShareLayer.h"
#include "scenes/ShareSquare.h"
#include "scenes/rewards/BonusMachine.h"
#include "scenes/rewards/BonusMachineLayer.h"
#include "scenes/rewards/BossListLayer.h"
#include "gameplay/Gameplayb2d.h"
#include "scenes/shop/OutfitsLayer.h"
#include "scenes/shop/ShopLayer.h"
#include "platform/PlatformManager.h"

namespace velvo {

namespace {

constexpr int kSecond = 60;  // frames
// Kills a run needs before a death brings the continue offer.
constexpr int kKillsForContinue = 5;
// What a returning player of the tour has: guns owned and coins.
constexpr std::size_t kArrangedGuns = 5;
constexpr int kArrangedCoins = 300;

ve::Director* director() { return ve::Director::getInstance(); }

// A button a person can press now: shown, active and no longer sliding or growing in.
bool resting(const SPButton* button) {
    return button && button->isVisible() && button->isActive() && button->getNumberOfRunningActions() == 0;
}

// ---- what the steps look for --------------------------------------------------

bool loadingUp(const TourWalk& w) { return w.loadingScreen() != nullptr; }

bool ratePopupUp(const TourWalk& w) {
    const GameScene* s = w.scene();
    return s && s->ratePopup() && !w.loadingScreen() && resting(s->ratePopup()->getSureButton());
}

bool menuUp(const TourWalk& w) {
    const GameScene* s = w.scene();
    return s && s->prepared() && !s->started() && !s->ratePopup() && !s->exitLayer() && !w.loadingScreen() &&
           s->hud() && s->hud()->getTapLabel() && s->hud()->getTapLabel()->getParent();
}

bool exitDialogUp(const TourWalk& w) { return w.scene() && w.scene()->exitLayer(); }

bool runUp(const TourWalk& w) {
    const GameScene* s = w.scene();
    return s && s->started() && !s->exitLayer() && s->hud() && s->hud()->getScoreLabel()->getOpacity() == 255;
}

// The boss has walked in: its skull, name and life bar have come to rest.
bool bossUp(const TourWalk& w) {
    const GameScene* s = w.scene();
    if (!s || !s->hud()) return false;
    const HudLayer& hud = *s->hud();
    const BossLifeBar* bar = hud.getBossLifeBar();
    const ve::Sprite* skull = hud.getSkull();
    return bar && skull && bar->isVisible() && skull->isVisible() && bar->getNumberOfRunningActions() == 0 &&
           skull->getNumberOfRunningActions() == 0;
}

bool continueUp(const TourWalk& w) { return w.scene() && w.scene()->continueLayer(); }

bool gameOverUp(const TourWalk& w) {
    const GameScene* s = w.scene();
    return s && s->gameOverLayer() && !s->continueLayer() && resting(s->gameOverLayer()->getRestartButton());
}

bool coinsGivenUp(const TourWalk& w) { return w.scene() && w.scene()->coinsGivenLayer(); }

// The settings screen with `rows` switches, its switches at rest.
bool settingsUp(const TourWalk& w, std::size_t rows) {
    const GameScene* s = w.scene();
    SettingsLayer* settings = s ? s->settingsLayer() : nullptr;
    if (!settings || !settings->getList() || !resting(settings->getBackButton())) return false;
    const auto& cells = settings->getList()->getCells();
    return cells.size() == rows && std::all_of(cells.begin(), cells.end(), [](const auto& cell) {
               return cell->getNumberOfRunningActions() == 0;
           });
}
bool settingsTwoRowsUp(const TourWalk& w) { return settingsUp(w, 2); }
bool settingsThreeRowsUp(const TourWalk& w) { return settingsUp(w, 3); }

// The share overlay with its card popped in.
bool shareUp(const TourWalk& w) {
    const GameScene* s = w.scene();
    const ShareLayer* share = s ? s->shareLayer() : nullptr;
    return share && share->getCard() && share->getCard()->getNumberOfRunningActions() == 0 &&
           director()->getEventDispatcher()->isEnabled();
}

std::string snapshotPath() { return ve::FileUtils::getInstance()->getWritablePath() + ShareSquare::kSnapshotFile; }

// The card has gone to the platform, which reported back: touches are on again.
bool sharedUp(const TourWalk& w) { return shareUp(w) && std::filesystem::exists(snapshotPath()); }

// ---- the two shops --------------------------------------------------------------

ShopLayer* shopOf(const TourWalk& w) { return w.scene() ? w.scene()->shopLayer() : nullptr; }
OutfitsLayer* outfitsOf(const TourWalk& w) { return w.scene() ? w.scene()->outfitsLayer() : nullptr; }

// Nothing on the screen's pages moves any more (pop-ins, fades, a glide).
bool pagesAtRest(const PagedShopLayer* screen) {
    if (!screen || !screen->isOpened() || screen->isUnlocking()) return false;
    const SPCollectionView* view = screen->getCollectionView();
    if (view->getNextPage() || view->getIsTouching()) return false;
    const ShopGridCell* cell = screen->get_cell_by_type(screen->getCurrentPage());
    return cell && std::all_of(cell->getItemSprites().begin(), cell->getItemSprites().end(),
                               [](const auto& item) { return item->getNumberOfRunningActions() == 0; });
}

// The screen has settled on the page the step turned to (or opened on).
template <PagedShopLayer* (*Screen)(const TourWalk&)>
bool pageUp(const TourWalk& w) {
    const PagedShopLayer* screen = Screen(w);
    return pagesAtRest(screen) && (w.page < 0 || screen->getCurrentPage() == w.page);
}
PagedShopLayer* shopScreen(const TourWalk& w) { return shopOf(w); }
PagedShopLayer* outfitsScreen(const TourWalk& w) { return outfitsOf(w); }

// A quick finger across the pages to the next one.
template <PagedShopLayer* (*Screen)(const TourWalk&)>
void nextPage(TourWalk& w) {
    PagedShopLayer* screen = Screen(w);
    const std::vector<int>& pages = screen->getPages();
    const int index = screen->indexOfPage(screen->getCurrentPage());
    w.page = pages[std::min(index + 1, int(pages.size()) - 1)];
    SPCollectionView* view = screen->getCollectionView();
    Bot::swipeAt(view->getParent()->convertToWorldSpace(view->getPosition()),
                 ve::Vec2(-0.36f * view->getContentSize().width, 0));
}

void openShop(TourWalk& w) {
    w.page = -1;
    w.tap(w.scene()->hud()->getShopButton());
}

// The selected gun, tapped once for its panel and again for its figures.
ShopLayerCellItem* selectedGunItem(const TourWalk& w) {
    const ShopLayer* shop = shopOf(w);
    const SHOP_ITEM gun = ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS);
    const std::vector<SHOP_ITEM> guns = Shop::get_guns(SHOP_PAGE_TYPE(shop->getCurrentPage()));
    const auto found = std::find(guns.begin(), guns.end(), gun);
    return found == guns.end() ? nullptr : shop->get_cell(shop->getCurrentPage())->itemAt(int(found - guns.begin()));
}
void tapSelectedGun(TourWalk& w) { w.tap(selectedGunItem(w)); }
bool gunPanelUp(const TourWalk& w) {
    const ShopLayerCellItem* item = shopOf(w) ? selectedGunItem(w) : nullptr;
    return item && item->isInfoOpen() && item->getInfoPanel()->getNumberOfRunningActions() == 0;
}
bool gunInfoUp(const TourWalk& w) {
    const ShopLayer* shop = shopOf(w);
    return shop && shop->getGunInfoPopup() && shop->getGunInfoPopup()->getPopup()->getNumberOfRunningActions() == 0;
}
void closeGunInfo(TourWalk& w) { w.tap(shopOf(w)->getGunInfoPopup()->getCloseButton()); }

void buyGun(TourWalk& w) { w.tap(shopOf(w)->getBuyButton()); }
// Half way through the roulette, a slot lit.
bool rouletteUp(const TourWalk& w) {
    const ShopLayer* shop = shopOf(w);
    return shop && shop->isUnlocking() && shop->getRouletteFlashes() >= 12;
}
bool gunBoughtUp(const TourWalk& w) {
    const ShopLayer* shop = shopOf(w);
    return shop && !shop->isUnlocking() && director()->getEventDispatcher()->isEnabled();
}

// A locked daily gun tells how it is earned.
void tapDailyGun(TourWalk& w) { w.tap(shopOf(w)->get_cell(5)->itemAt(0)); }
bool dailyNoteUp(const TourWalk& w) {
    const ShopLayer* shop = shopOf(w);
    return shop && shop->getInfoLayer() && shop->getInfoLayer()->getPopup()->getNumberOfRunningActions() == 0;
}

bool menuBackUp(const TourWalk& w) {
    const GameScene* s = w.scene();
    return menuUp(w) && !s->shopLayer() && !s->outfitsLayer() && resting(s->hud()->getOutfitsButton()) &&
           s->getNumberOfRunningActions() == 0;
}

void openOutfits(TourWalk& w) {
    w.page = -1;
    w.tap(w.scene()->hud()->getOutfitsButton());
}
// Outfit j of the page on screen.
OutfitsLayerCellItem* outfitOnPage(const TourWalk& w, int j) {
    const OutfitsLayer* outfits = outfitsOf(w);
    return outfits ? outfits->get_cell(outfits->getCurrentPage())->itemAt(j) : nullptr;
}
// The first mission outfit of the page not yet earned, and one to claim.
OutfitsLayerCellItem* missionOutfit(const TourWalk& w, bool claimable) {
    for (int j = 0; j < 9; ++j) {
        OutfitsLayerCellItem* item = outfitOnPage(w, j);
        if (item && !item->isPurchased() && item->getMission() != MISSION_NONE && item->isClaimable() == claimable)
            return item;
    }
    return nullptr;
}
void tapUnearnedOutfit(TourWalk& w) { w.tap(missionOutfit(w, false)); }
bool outfitPanelUp(const TourWalk& w) {
    const OutfitsLayerCellItem* item = missionOutfit(w, false);
    return item && item->isInfoOpen() && item->getInfoPanel()->getNumberOfRunningActions() == 0;
}
bool missionNoteUp(const TourWalk& w) {
    const OutfitsLayer* outfits = outfitsOf(w);
    return outfits && outfits->getMissionInfoLayer() &&
           outfits->getMissionInfoLayer()->getPopup()->getNumberOfRunningActions() == 0;
}
void claimOutfit(TourWalk& w) { w.tap(missionOutfit(w, true)); }
bool putOnUp(const TourWalk& w) {
    const GameScene* s = w.scene();
    return s && s->gameplay() && s->gameplay()->putting_on_outfit();
}
bool outfitsBackUp(const TourWalk& w) {
    return pageUp<outfitsScreen>(w) && director()->getEventDispatcher()->isEnabled();
}
void tapLegendaryOutfit(TourWalk& w) { w.tap(outfitOnPage(w, 0)); }
bool legendaryNoteUp(const TourWalk& w) {
    const OutfitsLayer* outfits = outfitsOf(w);
    return outfits && outfits->getLegendaryInfoLayer() &&
           outfits->getLegendaryInfoLayer()->getPopup()->getNumberOfRunningActions() == 0;
}

// ---- what the steps do --------------------------------------------------------

void pressBack(TourWalk& w) { w.back(); }

void tapToStart(TourWalk& w) { w.tapAt(Bot::tapPoint()); }

void declineRating(TourWalk& w) { w.tap(w.scene()->ratePopup()->getNoThanksButton()); }

void playForBoss(TourWalk& w) { w.playWithBot(BotSettings{}); }

void stopPlaying(TourWalk& w) { w.stopBot(); }

// The bot starts the next run itself and leaves the continue offer alone.
void playToLose(TourWalk& w) {
    BotSettings settings;
    settings.leave_game_over = false;
    w.playWithBot(settings);
}

// Kills until the run has earned its continue, then misses until it dies.
void aimForContinue(TourWalk& w) {
    if (!w.bot()) return;
    const bool earned = Game::getInstance()->getKilled_enemies_count_before_gameover() >= kKillsForContinue;
    w.bot()->settings().aim = earned ? BotShot::Miss : BotShot::Head;
}

void declineContinue(TourWalk& w) {
    w.stopBot();
    ContinueLayer* offer = w.scene()->continueLayer();
    w.tap(offer->getNoThanksButton());
}

// The game-over screen offers a video whenever one is available, and the
// tour's videos always are (simulated, always watched).
void watchVideo(TourWalk& w) {
    SPButton* video = w.scene()->gameOverLayer()->getVideoButton();
    if (video && video->isVisible() && video->isActive()) w.tap(video);
}

void openSettings(TourWalk& w) { w.tap(w.scene()->hud()->getSettingsButton()); }

void closeSettings(TourWalk& w) { w.tap(w.scene()->settingsLayer()->getBackButton()); }

// The same screen on a device that can vibrate: the vibration switch joins
// the list. The device goes back to none once the screen is closed.
void setHaptics(bool on) {
    PlatformOptions options = PlatformManager::options();
    options.haptics = on;
    PlatformManager::configure(options);
}
void openSettingsWithHaptics(TourWalk& w) {
    setHaptics(true);
    openSettings(w);
}
void closeSettingsByBackKey(TourWalk& w) {
    w.back();
    setHaptics(false);
}

void openShare(TourWalk& w) { w.tap(w.scene()->hud()->getShareButton()); }

void shareCard(TourWalk& w) { w.tap(w.scene()->shareLayer()->getShareButton()); }

// Keeps the shared picture itself beside the screens' pictures, then closes
// the overlay.
void keepSnapshotAndClose(TourWalk& w) {
    std::error_code ec;
    std::filesystem::copy_file(snapshotPath(), std::filesystem::path(w.pictureFolder()) / ShareSquare::kSnapshotFile,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) std::fprintf(stderr, "velvo: cannot keep the shared picture: %s\n", ec.message().c_str());
    w.tap(w.scene()->shareLayer()->getCloseButton());
}

// ---- the boss list and its machine ---------------------------------------------

// The boss list popped in, its list complete or not.
bool bossListUp(const TourWalk& w, bool completed) {
    const GameScene* s = w.scene();
    BossListLayer* list = s ? s->bossListLayer() : nullptr;
    return list && list->getAllDefeated() == completed && list->getPopup() &&
           list->getPopup()->getNumberOfRunningActions() == 0 && !w.loadingScreen();
}
bool bossListStandingUp(const TourWalk& w) { return bossListUp(w, false); }
bool bossListCompletedUp(const TourWalk& w) { return bossListUp(w, true); }

BonusMachineLayer* machineOf(const TourWalk& w) { return w.scene() ? w.scene()->bonusMachineLayer() : nullptr; }

// The light runs: spin `spin` (1 free, 2 the video's) is under way.
bool machineSpinning(const TourWalk& w, int spin) {
    BonusMachineLayer* m = machineOf(w);
    return m && m->getSpins() == spin && m->getMachine()->isSpinning();
}
bool freeSpinUp(const TourWalk& w) { return machineSpinning(w, 1); }
bool videoSpinUp(const TourWalk& w) { return machineSpinning(w, 2); }

// The free spin won; the second spin is offered and NO THANKS has faded in.
bool spinAgainOfferUp(const TourWalk& w) {
    BonusMachineLayer* m = machineOf(w);
    if (!m || m->getMachine()->isSpinning() || !m->getSpinAgainButton()->isVisible()) return false;
    const ve::Label* no = m->getNoThanksButton()->getLabel();
    return no && no->getDisplayedOpacity() == 255;
}

bool machineOkUp(const TourWalk& w) {
    BonusMachineLayer* m = machineOf(w);
    return m && resting(m->getOkButton());
}

// From the game-over screen to the menu, then the menu's boss-list button.
void driveToBossList(TourWalk& w) {
    GameScene* s = w.scene();
    if (!s || s->bossListLayer()) return;
    if (s->gameOverLayer() && !s->coinsGivenLayer() && resting(s->gameOverLayer()->getRestartButton()))
        w.tap(s->gameOverLayer()->getRestartButton());
    else if (menuUp(w))
        w.tap(s->hud()->getBossListButton());
}

void closeBossList(TourWalk& w) { w.tap(w.scene()->bossListLayer()->getCloseButton()); }

// The bot plays level after level, each boss off the list, until a completed
// list opens by itself; it leaves the list to the walk.
void playUntilListCompleted(TourWalk& w) {
    BotSettings settings;
    settings.leave_rewards = false;
    w.playWithBot(settings);
}

void claimReward(TourWalk& w) {
    w.stopBot();
    w.tap(w.scene()->bossListLayer()->getClaimButton());
}

void spinAgain(TourWalk& w) { w.tap(machineOf(w)->getSpinAgainButton()); }

void endMachine(TourWalk& w) { w.tap(machineOf(w)->getOkButton()); }

const std::vector<TourStep> kSteps = {
    {"loading", nullptr, nullptr, loadingUp, 40, 10 * kSecond, nullptr},
    {"rate_popup", nullptr, nullptr, ratePopupUp, 20, 10 * kSecond, declineRating},
    {"menu", nullptr, nullptr, menuUp, 30, 5 * kSecond, nullptr},
    // The weapon shop: its page 0, the selected gun's panel and figures, a
    // purchase's roulette and its end, then every other page in screen order
    // with the daily note on page 5.
    {"shop_page_0", openShop, nullptr, pageUp<shopScreen>, 30, 5 * kSecond, nullptr},
    {"shop_gun_panel", tapSelectedGun, nullptr, gunPanelUp, 10, 2 * kSecond, nullptr},
    {"shop_gun_info", tapSelectedGun, nullptr, gunInfoUp, 10, 2 * kSecond, closeGunInfo},
    {"shop_roulette", buyGun, nullptr, rouletteUp, 4, 10 * kSecond, nullptr},
    {"shop_bought", nullptr, nullptr, gunBoughtUp, 30, 10 * kSecond, nullptr},
    {"shop_page_1", nextPage<shopScreen>, nullptr, pageUp<shopScreen>, 40, 3 * kSecond, nullptr},
    {"shop_page_2", nextPage<shopScreen>, nullptr, pageUp<shopScreen>, 40, 3 * kSecond, nullptr},
    {"shop_page_5", nextPage<shopScreen>, nullptr, pageUp<shopScreen>, 40, 3 * kSecond, nullptr},
    {"shop_daily_note", tapDailyGun, nullptr, dailyNoteUp, 10, 2 * kSecond, pressBack},
    {"shop_page_3", nextPage<shopScreen>, nullptr, pageUp<shopScreen>, 40, 3 * kSecond, nullptr},
    {"shop_page_4", nextPage<shopScreen>, nullptr, pageUp<shopScreen>, 40, 3 * kSecond, nullptr},
    {"shop_page_6", nextPage<shopScreen>, nullptr, pageUp<shopScreen>, 40, 3 * kSecond, nullptr},
    {"shop_page_7", nextPage<shopScreen>, nullptr, pageUp<shopScreen>, 40, 3 * kSecond, nullptr},
    {"shop_page_999", nextPage<shopScreen>, nullptr, pageUp<shopScreen>, 40, 3 * kSecond, pressBack},
    // The outfits: a mission outfit's panel and note, claiming a done one
    // with the put-on, then every page (3 opened by the guns owned, 4, 6 and
    // 7 locked) with the legendary note on page 5.
    {"outfits_page_0", openOutfits, nullptr, pageUp<outfitsScreen>, 30, 5 * kSecond, nullptr},
    {"outfits_mission_panel", tapUnearnedOutfit, nullptr, outfitPanelUp, 10, 2 * kSecond, nullptr},
    {"outfits_mission_note", tapUnearnedOutfit, nullptr, missionNoteUp, 10, 2 * kSecond, pressBack},
    {"outfits_put_on", claimOutfit, nullptr, putOnUp, 24, 2 * kSecond, nullptr},
    {"outfits_claimed", nullptr, nullptr, outfitsBackUp, 20, 5 * kSecond, nullptr},
    {"outfits_page_1", nextPage<outfitsScreen>, nullptr, pageUp<outfitsScreen>, 40, 3 * kSecond, nullptr},
    {"outfits_page_3", nextPage<outfitsScreen>, nullptr, pageUp<outfitsScreen>, 40, 3 * kSecond, nullptr},
    {"outfits_page_4", nextPage<outfitsScreen>, nullptr, pageUp<outfitsScreen>, 40, 3 * kSecond, nullptr},
    {"outfits_page_6", nextPage<outfitsScreen>, nullptr, pageUp<outfitsScreen>, 40, 3 * kSecond, nullptr},
    {"outfits_page_7", nextPage<outfitsScreen>, nullptr, pageUp<outfitsScreen>, 40, 3 * kSecond, nullptr},
    {"outfits_page_5", nextPage<outfitsScreen>, nullptr, pageUp<outfitsScreen>, 40, 3 * kSecond, nullptr},
    {"outfits_legendary_note", tapLegendaryOutfit, nullptr, legendaryNoteUp, 10, 2 * kSecond, pressBack},
    {"outfits_page_999", nextPage<outfitsScreen>, nullptr, pageUp<outfitsScreen>, 40, 3 * kSecond, pressBack},
    {"menu_after_shops", nullptr, nullptr, menuBackUp, 10, 5 * kSecond, nullptr},
    {"settings", openSettings, nullptr, settingsTwoRowsUp, 20, 5 * kSecond, closeSettings},
    {"settings_haptics", openSettingsWithHaptics, nullptr, settingsThreeRowsUp, 20, 5 * kSecond,
     closeSettingsByBackKey},
    {"share", openShare, nullptr, shareUp, 20, 5 * kSecond, shareCard},
    {"shared", nullptr, nullptr, sharedUp, 10, 10 * kSecond, keepSnapshotAndClose},
    {"exit_menu", pressBack, nullptr, exitDialogUp, 20, kSecond, pressBack},
    {"run_hud", tapToStart, nullptr, runUp, 45, 5 * kSecond, nullptr},
    {"exit_run", pressBack, nullptr, exitDialogUp, 20, kSecond, pressBack},
    {"boss", playForBoss, nullptr, bossUp, 30, 300 * kSecond, stopPlaying},
    {"continue", playToLose, aimForContinue, continueUp, 150, 300 * kSecond, declineContinue},
    {"gameover", nullptr, nullptr, gameOverUp, 20, 10 * kSecond, nullptr},
    {"coins_given", watchVideo, nullptr, coinsGivenUp, 45, 10 * kSecond, nullptr},
    {"boss_list", nullptr, driveToBossList, bossListStandingUp, 20, 20 * kSecond, closeBossList},
    {"boss_list_completed", playUntilListCompleted, nullptr, bossListCompletedUp, 20, 900 * kSecond, claimReward},
    {"bonus_machine_spin", nullptr, nullptr, freeSpinUp, 60, 5 * kSecond, nullptr},
    {"bonus_machine_offer", nullptr, nullptr, spinAgainOfferUp, 10, 15 * kSecond, spinAgain},
    {"bonus_machine_video_spin", nullptr, nullptr, videoSpinUp, 90, 15 * kSecond, nullptr},
    {"bonus_machine_ok", nullptr, nullptr, machineOkUp, 10, 15 * kSecond, endMachine},
};

// One frame of the game; false when the game asked to quit.
bool stepFrame() {
    director()->setRenderer(nullptr);  // frames between pictures are not drawn
    director()->step(kShellStep);
    return !director()->isQuitRequested();
}

} // namespace

const std::vector<TourStep>& tourSteps() { return kSteps; }

// ---- the walker ----------------------------------------------------------------

TourWalk::TourWalk() = default;
TourWalk::~TourWalk() { stopBot(); }

GameScene* TourWalk::scene() const { return GameScene::find(director()->getRunningScene()); }

ve::Node* TourWalk::loadingScreen() const {
    const GameScene* s = scene();
    return s ? findLoadingScreen(*s) : nullptr;
}

void TourWalk::tap(ve::Node* node) {
    if (!node) return;
    const ve::Size s = node->getContentSize();
    tapAt(node->convertToWorldSpace(ve::Vec2(s.width * 0.5f, s.height * 0.5f)));
}

void TourWalk::tapAt(ve::Vec2 at) { Bot::tapAt(at); }

void TourWalk::back() { director()->getEventDispatcher()->dispatchKey(ve::KeyCode::Back); }

void TourWalk::playWithBot(const BotSettings& settings) {
    stopBot();
    bot_ = std::make_unique<Bot>(settings);
    bot_->attach();
}

void TourWalk::stopBot() { bot_.reset(); }

int walkTour(const std::vector<TourStep>& steps, const std::string& dir,
             ve::SurfaceRenderer& surface) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "velvo: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    TourWalk walk;
    walk.setPictureFolder(dir);
    auto fail = [](const TourStep& step, const char* why) {
        std::fprintf(stderr, "velvo: tour step \"%s\" failed: %s\n", step.screen, why);
        return 1;
    };
    for (const TourStep& step : steps) {
        if (step.arrive) step.arrive(walk);
        for (int waited = 0; !step.reached(walk); ++waited) {
            if (waited >= step.limitFrames) return fail(step, "its screen did not come up in time");
            if (step.drive) step.drive(walk);
            if (!stepFrame()) return fail(step, "the game quit");
        }
        for (int i = 0; i < step.settleFrames; ++i) {
            if (step.drive) step.drive(walk);
            if (!stepFrame()) return fail(step, "the game quit");
        }
        if (!step.reached(walk)) return fail(step, "its screen went away while it came to rest");

        const std::string path = (std::filesystem::path(dir) / (std::string(step.screen) + ".png")).string();
        director()->setRenderer(&surface);
        director()->drawScene();
        director()->setRenderer(nullptr);
        if (!surface.saveToFile(path)) return fail(step, "its picture could not be written");
        std::printf("tour: %s.png (frame %u)\n", step.screen, director()->getTotalFrames());
        std::fflush(stdout);
        if (step.leave) step.leave(walk);
    }
    return 0;
}

// ---- the data folder -------------------------------------------------------------

TourData::~TourData() {
    if (!temporary_) return;
    ve::FileUtils::getInstance()->setWritablePath("");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

bool TourData::prepare(std::string& error) {
    if (const char* given = std::getenv("VELVO_DATA_DIR"); given && *given) {
        folder_ = given;
    } else {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "velvo-tour-XXXXXX").string();
        if (ec || !::mkdtemp(pattern.data())) {
            error = "cannot make a temporary data folder for the tour";
            return false;
        }
        folder_ = pattern;
        temporary_ = true;
    }
    ve::FileUtils::getInstance()->setWritablePath(folder_);
    return true;
}

void TourData::arrange() {
    // A player who has finished the levels the rate popup waits for and owns
    // more than one gun: the popup shows on the first menu. Five guns and
    // the coins of one more: a purchase in the weapon shop, and then the
    // sixth gun opens page 3 of the outfits (the mission of three guns is
    // done, its outfit waits to be claimed).
    RatePopup::set_rate_delay_counter(0);
    ShopManager* shop = ShopManager::getInstance();
    for (SHOP_ITEM gun : Shop::get_guns()) {
        if (shop->get_items_purchased(SHOP_ITEMS_CATEGORY_GUNS).size() >= kArrangedGuns) break;
        if (!shop->is_item_purchased(gun)) shop->set_item_purchase(gun);
    }
    if (Game::getCoins() < kArrangedCoins) Game::addCoins(kArrangedCoins - Game::getCoins());
    ve::UserDefault::getInstance()->flush();
}

} // namespace velvo
