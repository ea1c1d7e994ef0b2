// The settings screen as the main scene opens it: the switch list (two rows
// without haptics, music first), switches that flip the real settings and
// keep them across a restart, music heard and silenced with its switch,
// vibration on its way on only, the social band paying once per button, the
// privacy button where consent is required, and the ways back.
#include <string>
#include <vector>

#include "core/SPUserDefault.h"
#include "core/Settings.h"
#include "core/SoundDirector.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioRecord.h"
#include "menu_overlay_fixture.h"
#include "support/EngineReset.h"
#include "scenes/CoinsGiveLayer.h"
#include "scenes/HudLayer.h"
#include "scenes/SettingsCell.h"
#include "scenes/SettingsLayer.h"

namespace {

using screens_test::MenuOverlayTest;

// The bounding box includes the node's own scale, which the content size does not, so these two
// helpers measure a node as it is shown in its parent.
float heightOf(const ve::Node* node) { return node->getBoundingBox().size.height; }
float widthOf(const ve::Node* node) { return node->getBoundingBox().size.width; }

// Most tests here start with openSettings() and then act through taps, so the path from the button
// to the stored setting is covered as a whole.
class SettingsScreen : public MenuOverlayTest {
protected:
    // The menu's settings button, tapped as a player would.
    SettingsLayer* openSettings() {
        // A main scene that is already open is kept. A test that needs a new one, because the
        // device or the stored settings changed, sets main to nullptr first.
        if (!main) openMainScene();
        tapOn(main->hud()->getSettingsButton());
        step();
        SettingsLayer* settings = main->settingsLayer();
        // An ASSERT cannot be used in a function that returns a value, so this only records the
        // failure and every caller checks the pointer again before using it.
        EXPECT_NE(settings, nullptr) << "the settings button opened nothing";
        return settings;
    }
    // The rows in list order (by item index).
    static std::vector<SettingsCell*> rows(SettingsLayer* settings) {
        std::vector<SettingsCell*> out;
        // Cells of another type are skipped, and the order in which the list keeps its cells is
        // not relied on: the sort below settles it.
        for (const auto& cell : settings->getList()->getCells())
            if (auto* row = dynamic_cast<SettingsCell*>(cell.get())) out.push_back(row);
        std::sort(out.begin(), out.end(),
                  [](SettingsCell* a, SettingsCell* b) { return a->getItemIndex() < b->getItemIndex(); });
        return out;
    }
    // Track 0 holds the switch's current animation: "idle_on" or "idle_off" at rest, "turn_on" or
    // "turn_off" after a tap.
    static std::string animationOf(SettingsCell* row) { return row->getSwitch()->getCurrentAnimation(0); }
    static ve::AudioEngine& audio() { return *ve::AudioEngine::getInstance(); }
    // Both halves are needed: music that is switched off keeps playing at volume 0, so "playing"
    // alone would not mean that it can be heard.
    static bool musicHeard() { return audio().isBackgroundMusicPlaying() && audio().getBackgroundMusicVolume() > 0; }
};

TEST_F(SettingsScreen, TheListShowsMusicThenEffectsAndVibrationOnlyOnADeviceWithHaptics) {
    struct Case {
        bool haptics;
        std::vector<std::string> labels;
    };
    for (const Case& c : {Case{false, {"MUSIC", "SOUNDS"}}, Case{true, {"MUSIC", "SOUNDS", "HAPTIC"}}}) {
        SCOPED_TRACE(c.haptics ? "haptics" : "no haptics");
        device->haptics = c.haptics;
        // Dropping the old main scene makes openSettings() build another one, which then meets the
        // haptics flag set just above.
        main = nullptr;
        SettingsLayer* settings = openSettings();
        ASSERT_NE(settings, nullptr);
        const std::vector<SettingsCell*> shown = rows(settings);
        // Stops here on a wrong count, since the loops below use one index for both lists.
        ASSERT_EQ(shown.size(), c.labels.size());
        for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i]->getLabel()->getString(), c.labels[i]);
        // World y grows upwards, so each later row must have a smaller y than the one before.
        for (std::size_t i = 1; i < shown.size(); ++i)
            EXPECT_GT(placeOf(shown[i - 1]).y, placeOf(shown[i]).y) << "row " << i << " is not below row " << i - 1;
        const float ch = settings->layout().ch();
        // The list is exactly as tall as its rows. With a container height of 796.5 two rows make
        // 119.5 points and three make 179.2.
        EXPECT_NEAR(settings->getList()->getContentSize().height, 0.075f * ch * float(c.labels.size()), 1e-3f);
    }
}

TEST_F(SettingsScreen, TheScreenIsLaidOutInSharesOfTheContainer) {
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // Expected places are worked out from the screen's own layout, so the checks are about shares
    // and not about one window's numbers.
    const ContainerLayout l = settings->layout();
    const ve::Size screen = l.screen();
    EXPECT_EQ(settings->getLocalZOrder(), GameScene::kSettingsZ);
    EXPECT_EQ(settings->getBg()->getColor(), ve::Color3B(25, 25, 25));
    EXPECT_EQ(settings->getBg()->getOpacity(), 249);
    EXPECT_EQ(settings->getTitleLabel()->getString(), "SETTINGS");
    EXPECT_EQ(settings->getBackButton()->getContentSprite()->getColor(), ve::Color3B::white());

    ve::Sprite* band = settings->getBand();
    // The band covers the lowest 40 percent over the full window width, not just the container:
    // 320 points of 800.
    screens_test::expectRectNear(band->getBoundingBox(), ve::Rect(0, 0, screen.width, 0.4f * screen.height), 1e-2f);
    EXPECT_EQ(band->getLocalZOrder(), SettingsLayer::kBandZ);
    EXPECT_NEAR(heightOf(settings->getStudioTitle()), l.ch(0.07f), 1e-3f);
    EXPECT_NEAR(heightOf(settings->getPublisherTitle()), l.ch(0.045f), 1e-3f);
    // The two titles stand a quarter of the container's width to either side of the middle: at
    // 337.5 and 112.5 when window and container are both 450 wide.
    EXPECT_NEAR(settings->getStudioTitle()->getPositionX(), 0.5f * screen.width + l.cw(0.25f), 1e-3f);
    EXPECT_NEAR(settings->getPublisherTitle()->getPositionX(), 0.5f * screen.width - l.cw(0.25f), 1e-3f);
    for (ve::Node* title : {settings->getStudioTitle(), settings->getPublisherTitle()})
        EXPECT_LT(title->getBoundingBox().getMaxY(), 0.4f * screen.height) << "a title is off the band";

    // The side is -1 for a button left of its title and 1 for one on the right; it is multiplied
    // into the offset below.
    struct Beside {
        int n;
        ve::Node* title;
        float side;
    };
    for (const Beside& b : {Beside{1, settings->getStudioTitle(), -1}, Beside{2, settings->getStudioTitle(), 1},
                            Beside{3, settings->getPublisherTitle(), -1}, Beside{4, settings->getPublisherTitle(), 1}}) {
        SPButton* button = settings->getSocialButton(b.n);
        ASSERT_NE(button, nullptr);
        EXPECT_NEAR(heightOf(button), l.ch(0.075f), 1e-3f);
        // Each button's centre is 0.65 of its width from the title's, so a pair of equal buttons
        // is 1.3 widths apart and keeps a gap of 0.3 width.
        EXPECT_NEAR(button->getPositionX(), b.title->getPositionX() + b.side * 0.65f * widthOf(button), 1e-3f);
        EXPECT_EQ(button->getLocalZOrder(), SettingsLayer::kSocialButtonZ);
        // Together with the next check this keeps the button between the title's lower edge and
        // the bottom of the window.
        EXPECT_LT(button->getBoundingBox().getMaxY(), b.title->getBoundingBox().getMinY()) << "button " << b.n;
        EXPECT_GT(button->getBoundingBox().getMinY(), 0) << "button " << b.n << " is off the band";
    }

    SPCollectionView* list = settings->getList();
    EXPECT_NEAR(list->getContentSize().width, l.cw(0.65f), 1e-3f);
    EXPECT_EQ(list->getAnchorPoint(), ve::Vec2(0.5f, 0.5f));
    EXPECT_NEAR(list->getPositionX(), 0.5f * screen.width, 1e-3f);
    // The list has to fit between the band and the header: its lower edge over 0.4 of the height,
    // its upper edge under the bottom of the back button, which is half a button below the
    // header's line.
    EXPECT_GT(list->getBoundingBox().getMinY(), 0.4f * screen.height) << "the list is not above the band";
    EXPECT_LT(list->getBoundingBox().getMaxY(), settings->getHeaderUIDefaultPosY() - 0.5f * heightOf(settings->getBackButton()));
    EXPECT_FALSE(list->getScrollEnabled());
    EXPECT_EQ(settings->getPrivacyButton(), nullptr) << "no consent is required here";

    // One row is measured in detail; the number of rows and their order have a test of their own.
    SettingsCell* row = rows(settings).front();
    const ve::Size cell = row->getContentSize();
    EXPECT_NEAR(cell.width, list->getContentSize().width, 1e-3f);
    EXPECT_NEAR(cell.height, l.ch(0.075f), 1e-3f);
    EXPECT_TRUE(row->getForceDisableScaleOnTouch());
    ve::Label* label = row->getLabel();
    // For a container height of 796.5 the row is 59.7 points high and the font size 23.3.
    EXPECT_NEAR(label->getFontSize(), 0.39f * cell.height, 1e-3f);
    EXPECT_EQ(label->getColor(), ve::Color3B(229, 229, 229));
    EXPECT_EQ(label->getAnchorPoint(), ve::Vec2(0.0f, 0.5f));
    // With the anchor at its left middle, x = 0 puts the text flush with the row's left edge.
    app_test::expectNear(label->getPosition(), {0, 0.5f * cell.height});
    ve::SkeletonNode* toggle = row->getSwitch();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getLocalZOrder(), SettingsCell::kSwitchZ);
    EXPECT_FLOAT_EQ(toggle->getTimeScale(), 1.5f);
    // The switch is judged by the box it fills and not by its position: 0.65 of the row's height,
    // flush with the right edge and centred, each within half a point.
    const ve::Rect box = toggle->getBoundingBox();
    EXPECT_NEAR(box.size.height, 0.65f * cell.height, 0.5f);
    EXPECT_NEAR(box.getMaxX(), cell.width, 0.5f);
    EXPECT_NEAR(box.getMidY(), 0.5f * cell.height, 0.5f);
}

TEST_F(SettingsScreen, ThePrivacyButtonIsThereOnlyWhereConsentIsRequiredAndReopensTheWindow) {
    // Set before the screen opens, because the button either is created with the screen or does
    // not exist: its getter answers null where no consent is required.
    device->countryGDRP = true;
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    SPButton* privacy = settings->getPrivacyButton();
    ASSERT_NE(privacy, nullptr);
    const ContainerLayout l = settings->layout();
    EXPECT_NEAR(heightOf(privacy), l.ch(0.07f), 1e-3f);
    // The negative shares put the button left of the middle and a little below it.
    app_test::expectNear(privacy->getPosition(), l.fromCentre(-0.17f, -0.0425f));
    EXPECT_EQ(privacy->getLocalZOrder(), SettingsLayer::kPrivacyZ);
    tapOn(privacy);
    EXPECT_EQ(device->count("openGDRP_window"), 1);
}

TEST_F(SettingsScreen, SwitchesFlipTheRealSettingsAnimateAndSurviveARestart) {
    // Turns on both music and effects, so the first two switches start from a known state.
    SoundDirector::setSound(true);
    device->haptics = true;
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // A screen that has just opened shows each switch at rest in its stored state, without playing
    // the turn.
    for (SettingsCell* row : rows(settings))
        EXPECT_EQ(animationOf(row), Settings::getStateOn(row->getType()) ? "idle_on" : "idle_off");

    for (int type : {SETTINGS_TYPE_MUSIC, SETTINGS_TYPE_SOUNDS, SETTINGS_TYPE_HAPTIC}) {
        // Read before the tap, because both the expected setting and the name of the turn depend
        // on it: a switch that was on must play "turn_off".
        const bool before = Settings::getStateOn(type);
        SettingsCell* row = settings->getRow(type);
        ASSERT_NE(row, nullptr) << type;
        tapOn(row);
        EXPECT_EQ(Settings::getStateOn(type), !before) << Settings::getName(type);
        EXPECT_EQ(animationOf(row), before ? "turn_off" : "turn_on");
        seconds(0.3f);
    }
    // Music and effects off, vibration on; the next launch reads the store anew.
    restart();
    // Asked after the restart, so the answers come from what was stored and not from values left
    // in memory.
    EXPECT_FALSE(SoundDirector::is_music_enabled());
    EXPECT_FALSE(SoundDirector::is_sound_effects_enabled());
    EXPECT_TRUE(Settings::getStateOn(SETTINGS_TYPE_HAPTIC));
    // The old main scene still has its settings open; a new one shows what a player finds at the
    // next launch.
    main = nullptr;
    settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // At rest again: "turn_off" here would mean that the switch plays its turn on opening.
    EXPECT_EQ(animationOf(settings->getRow(SETTINGS_TYPE_MUSIC)), "idle_off");
    EXPECT_EQ(animationOf(settings->getRow(SETTINGS_TYPE_HAPTIC)), "idle_on");
}

TEST_F(SettingsScreen, MusicFallsSilentAndComesBackWithItsSwitch) {
    using Kind = ve::AudioEvent::Kind;
    SoundDirector::setSound(true);
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // The record collects what the audio engine was told to do until it is cleared, so the counts
    // below are sums since the last clear().
    ve::AudioRecord& heard = velvo_test::audioRecord();
    ASSERT_TRUE(musicHeard()) << "the menu's tune plays with music on";
    // One start only: opening the settings over the menu must not start the tune again.
    ASSERT_EQ(heard.count(Kind::PlayMusic), 1u);
    heard.clear();

    // Off mutes the tune at once; on brings the same tune back, not a new one.
    auto musicVolumes = [&heard] {
        // The volumes are kept in the order they were set, so comparing the whole list also finds
        // an extra change, not just a wrong last value.
        std::vector<float> volumes;
        for (const ve::AudioEvent& e : heard.events())
            if (e.kind == Kind::MusicVolume) volumes.push_back(e.volume);
        return volumes;
    };
    tapOn(settings->getRow(SETTINGS_TYPE_MUSIC));
    EXPECT_FALSE(musicHeard());
    EXPECT_EQ(musicVolumes(), std::vector<float>{0.0f});
    seconds(0.3f);
    tapOn(settings->getRow(SETTINGS_TYPE_MUSIC));
    EXPECT_TRUE(musicHeard());
    // The record was not cleared between the two taps, so the 0 of the first is still there before
    // the 1 of the second.
    EXPECT_EQ(musicVolumes(), (std::vector<float>{0.0f, 1.0f}));
    // No start and no stop: the tune went on running, muted, between the taps.
    EXPECT_EQ(heard.count(Kind::PlayMusic), 0u) << "the tune started over";
    EXPECT_EQ(heard.count(Kind::StopMusic), 0u);

    // A launch with music off has no tune; switching it on starts the menu's, once.
    main->didSelect_back_settings();
    SoundDirector::setBackgroundMusicOn(false);
    // Without this the tune of the first half would still be running, and switching music on would
    // only have to make it audible, not start it.
    audio().stopBackgroundMusic();
    main = nullptr;
    settings = openSettings();
    ASSERT_FALSE(audio().isBackgroundMusicPlaying());
    // Drops the stop above and whatever opening the screen recorded, so that only the tap is
    // counted.
    heard.clear();
    tapOn(settings->getRow(SETTINGS_TYPE_MUSIC));
    EXPECT_TRUE(musicHeard()) << "music switched on but nothing plays";
    // An ASSERT, because the next line takes the first entry and needs the list not to be empty.
    ASSERT_EQ(heard.musicPlayed().size(), 1u);
    // Searched for within the path, as folders may stand before it.
    EXPECT_NE(heard.musicPlayed().front().find("MP3/bg_1.mp3"), std::string::npos) << heard.musicPlayed().front();
}

TEST_F(SettingsScreen, TurningVibrationOnVibratesOnceAndTurningItOffDoesNot) {
    device->haptics = true;
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // The test needs vibration to be off at the start: the first tap has to be the one that turns
    // it on.
    ASSERT_FALSE(Settings::getStateOn(SETTINGS_TYPE_HAPTIC));
    SettingsCell* row = settings->getRow(SETTINGS_TYPE_HAPTIC);
    ASSERT_NE(row, nullptr);
    tapOn(row);
    EXPECT_TRUE(Settings::getStateOn(SETTINGS_TYPE_HAPTIC));
    // The shorter text counts vibrations of every kind and the longer one only those with 2. Both
    // being 1 means one vibration in all, and that one with 2.
    EXPECT_EQ(device->count("vibrate "), 1);
    EXPECT_EQ(device->count("vibrate 2"), 1);
    seconds(0.3f);
    tapOn(row);
    EXPECT_FALSE(Settings::getStateOn(SETTINGS_TYPE_HAPTIC));
    // The count adds up over the whole test, so staying at 1 means that this tap added nothing.
    EXPECT_EQ(device->count("vibrate "), 1) << "turning vibration off vibrated";
    seconds(0.3f);
    tapOn(settings->getRow(SETTINGS_TYPE_SOUNDS));
    EXPECT_EQ(device->count("vibrate "), 1) << "another switch vibrated";
}

TEST_F(SettingsScreen, EachSocialButtonOpensItsPageAndPaysOnceAfterADelay) {
    struct Case {
        int n;
        const char* page;
    };
    // The numbers are those of the layout: 1 and 2 stand beside the studio's title, 3 and 4 beside
    // the publisher's, with Facebook on the left and Instagram on the right of each pair.
    const Case cases[] = {{1, "https://www.facebook.com/velvostudio"},
                          {2, "https://www.instagram.com/velvostudio"},
                          {3, "https://www.facebook.com/velvogame"},
                          {4, "https://www.instagram.com/velvogame"}};
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        SPButton* button = settings->getSocialButton(c.n);
        ASSERT_NE(button->getContentSprite()->getChildByTag(SettingsLayer::kBadgeTag), nullptr) << "no badge before";
        // Read anew for each button, since the ones before it have already paid 25 each.
        const int coins = Game::getCoins();
        tapOn(button);
        EXPECT_EQ(device->count(std::string("openUrl ") + c.page), 1);
        // The button is marked as paid at the tap, before the coins arrive, so a second tap during
        // the delay finds it marked already.
        EXPECT_TRUE(SettingsLayer::get_coins_given(c.n));
        // With the 0.1 seconds further down this brackets the payment: not yet there after 0.35
        // seconds, there after 0.45. The badge stays until then.
        seconds(0.35f);
        EXPECT_EQ(Game::getCoins(), coins) << "the coins came early";
        EXPECT_NE(button->getContentSprite()->getChildByTag(SettingsLayer::kBadgeTag), nullptr);
        seconds(0.1f);
        EXPECT_EQ(Game::getCoins(), coins + 25);
        EXPECT_NE(main->coinsGivenLayer(), nullptr) << "no coins-given animation";
        EXPECT_EQ(button->getContentSprite()->getChildByTag(SettingsLayer::kBadgeTag), nullptr);

        // The burst takes every tap while it shows; once it has gone, the
        // second visit opens the page and gives nothing.
        ASSERT_TRUE(stepUntil([&] { return main->coinsGivenLayer() == nullptr; }, 5.0f));
        tapOn(button);
        // Two in all: the page opens at each visit, paid or not.
        EXPECT_EQ(device->count(std::string("openUrl ") + c.page), 2);
        // Well beyond the delay of a payment, so a second one would have shown by now.
        seconds(1.0f);
        EXPECT_EQ(Game::getCoins(), coins + 25) << "paid twice";
        EXPECT_EQ(main->coinsGivenLayer(), nullptr) << "the animation came again";
    }
}

TEST_F(SettingsScreen, CoinsOfATapArriveOnceEvenWhenTheScreenClosesAtOnce) {
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    const int coins = Game::getCoins();
    tapOn(settings->getSocialButton(3));
    // The screen closes while the payment is still waiting, so the coins must not depend on the
    // settings layer being there.
    events()->dispatchKey(ve::KeyCode::Back);
    EXPECT_EQ(main->settingsLayer(), nullptr);
    seconds(0.5f);
    EXPECT_EQ(Game::getCoins(), coins + 25);
    // The longer wait would reveal a payment made twice, once at closing and once after the delay.
    seconds(3.0f);
    EXPECT_EQ(Game::getCoins(), coins + 25);

    // Paid buttons carry no badge from then on, the others still do.
    settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // Both sides are true or false: a badge is expected on every button except 3, the one tapped
    // above.
    for (int n = 1; n <= SettingsLayer::kSocialButtons; ++n)
        EXPECT_EQ(settings->getSocialButton(n)->getContentSprite()->getChildByTag(SettingsLayer::kBadgeTag) != nullptr,
                  n != 3)
            << "button " << n;
}

TEST_F(SettingsScreen, OpensOnceAndClosesByItsBackButtonOrTheBackKey) {
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // Called directly, because the open screen covers the menu's button and no tap could reach it.
    main->didSelect_settings();
    EXPECT_EQ(main->settingsLayer(), settings);
    // The same pointer alone would not reveal a second screen left on the overlay, so the children
    // are counted as well.
    int screens = 0;
    for (ve::Node* child : main->overlay()->getChildren()) screens += dynamic_cast<SettingsLayer*>(child) != nullptr;
    EXPECT_EQ(screens, 1);
    tap({0.5f * 450, 0.5f * 800 - 200});  // swallowed: the menu does not start a run
    EXPECT_FALSE(main->started());

    tapOn(settings->getBackButton());
    EXPECT_EQ(main->settingsLayer(), nullptr);
    settings = openSettings();
    EXPECT_EQ(settings, main->settingsLayer());
    // One press may close one thing only; the exit dialog needs a second press once the settings
    // are gone.
    events()->dispatchKey(ve::KeyCode::Back);
    EXPECT_EQ(main->settingsLayer(), nullptr);
    EXPECT_EQ(main->exitLayer(), nullptr) << "the back key closed the settings and opened the exit dialog too";
    events()->dispatchKey(ve::KeyCode::Back);
    EXPECT_NE(main->exitLayer(), nullptr) << "with the settings closed the back key asks to quit";
}

} // namespace
