// What the host asks of the layer between turns: the player brought back
// after a continue, and the player and the tower dressed anew when the gun or
// the outfit changes, with the outfit's animated companion.
#include "gameplay/Gameplayb2d.h"

#include <algorithm>

#include "app/SpaceDirector.h"
#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Weapon.h"
#include "core/Game.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "gameplay/GameplayShared.h"
#include "gameplay/Stairs.h"
#include "progression/ShopManager.h"

using namespace gameplay_shared;

namespace {

// The outfit whose aim line is red; every other outfit's is white.
constexpr SHOP_ITEM kRedAimOutfit = SHOP_ITEM(10043);
constexpr int kCompanionTracks = 4;  // idle tracks 0..3

struct CompanionRow {
    SHOP_ITEM outfit;
    const char* folder;
    const char* name;
    float width;          // bounding-box width, container widths
    bool third_once;      // its third idle track plays once
    bool flies_to_continue;  // it travels beside the returning player
};
constexpr CompanionRow kCompanions[] = {
    {SHOP_ITEM(10036), "spine/bats/", "aura_bats", 0.17f, false, true},
    {SHOP_ITEM(10038), "spine/skulls/", "aura_skulls", 0.06f, true, true},
    {SHOP_ITEM(10039), "spine/force/", "auraForce", 0.215f, true, false},
    {SHOP_ITEM(10040), "spine/butterflyes/", "auraButterFlyes", 0.14f, false, true},
};
constexpr const char* kIdleAnimations[kCompanionTracks] = {"bats_idle_1", "bats_idle_2", "bats_idle_3",
                                                          "bats_idle_4"};

// Null means the outfit has no companion. The rows are static, so a call-back may keep the
// pointer.
const CompanionRow* companionOf(SHOP_ITEM outfit) {
    for (const CompanionRow& row : kCompanions)
        if (row.outfit == outfit) return &row;
    return nullptr;
}

ve::Vec2 feetOf(const Player* player) {
    return player->getPosition() - ve::Vec2(0, player->getContentSize().height * 0.5f);
}

void colourAimLine(Player* player) {
    if (player && player->aim_line)
        player->aim_line->setColor(selectedOutfit() == kRedAimOutfit ? ve::Color3B(255, 0, 0) : ve::Color3B::white());
}

} // namespace

// ---- the continue ---------------------------------------------------------------

void Gameplayb2d::game_continue_watched() {
    for (const auto& enemy : enemies) enemy->refresh_gun();
    return_fire_in = -1;
    if (!player) return;
    Player* figure = player.get();
    // Also cancels a climb under way. Its closing call-back then never runs, which is why the
    // landing below sets the turn flags itself.
    figure->stopAllActions();
    figure->setRotation(0);
    if (figure->weapon) figure->weapon->setVisible(true);

    // Runs on the layer rather than the figure, so stopping the figure's actions does not silence
    // it.
    auto* sound = ve::Sequence::create(
        {ve::DelayTime::create(0.2f), ve::CallFunc::create([] { SoundDirector::playSound("ev_back_to_game"); })});
    sound->setTag(kBackToGameActionTag);
    runAction(sound);

    // move_player_up assigns the new flight as a climb starts, so a player stopped halfway comes
    // back on the flight it was heading for.
    Stairs* flight = figure->stairs;
    if (!flight) return;
    const ve::Size wc = area();
    const float half = figure->getContentSize().height * 0.5f;
    const ve::Vec2 finish = convertToNodeSpace(flight->get_player_finish_pos()) + ve::Vec2(0, half);
    const ve::Vec2 landing = finish - ve::Vec2(0, half);
    // It comes back from the side its flight's staircase faces.
    const bool right = flight->mirrored;
    // 0.7 of the area's width from the middle is 0.2 beyond its edge: with an area 400 wide, 280
    // from the middle and 80 outside.
    figure->setPosition(ve::Vec2(getContentSize().width * 0.5f + (right ? 0.7f : -0.7f) * wc.width, finish.y));

    // Shared by the light and the leap. The leap starts and ends at finish.y, so its peak is level
    // with the light.
    const float rise = wc.height * ve::Random::realRange(0.1f, 0.15f);
    if (ve::Sprite* light = teleport_light(right, finish.y + rise, LightEase::in_out, 0.65f))
        light->setColor(ve::Color3B(255, 0, 0));

    const SHOP_ITEM outfit = selectedOutfit();
    const CompanionRow* row = companionOf(outfit);
    // Needs the figure already moved: the companion starts at its feet beside the play area, and
    // companion_travel converts the target from that position.
    if (companion && row && row->flies_to_continue) {
        companion->setPosition(feetOf(figure));
        companion_travel(landing, "trawel");
    }

    auto* leap = ve::Spawn::create(
        {ve::JumpTo::create(0.8f, finish, rise, 1), ve::RotateBy::create(0.7f, right ? -720.0f : 720.0f)});
    // Holds the flight until the landing, even if the tower lets go of it during the leap.
    ve::RefPtr<Stairs> home(flight);
    auto* land = ve::CallFunc::create([this, home, row] {
        if (!player) return;
        if (companion && row && !row->flies_to_continue) {
            companion->setPosition(feetOf(player.get()));
            companion->clearTrack(kTravelTrack);
            companion_idle(row->third_once);
        }
        step_on_star_effect(feetOf(player.get()), home.get());
        home->reached = true;
        player->aim_shown = true;
        player->setRotation(0);
        // The turn state is cleared only on landing. Until then a set game_over still makes
        // move_player_up and move_enemy_up refuse.
        moving = firing = return_fire = enemy_firing = bring_next_enemy = level_finished = false;
        shot_hit = boss_head_hit = boss_head_counted = game_over = false;
        return_fire_in = -1;
        aiming = true;
        // The sweep starts afresh, moving down.
        sweep_down = true;
    });
    figure->runAction(ve::Sequence::create({ve::EaseInOut::create(leap, 0.7f), land}));
}

// ---- dressing -----------------------------------------------------------------------

void Gameplayb2d::refresh_player_gun() {
    if (!player) return;
    player->refresh_gun();
    colourAimLine(player.get());
}

void Gameplayb2d::refresh_player_outfit() {
    const SHOP_ITEM outfit = selectedOutfit();
    if (player) player->refresh_player_outfit(outfit);
    const int level = Game::getLevelIndex();
    for (const auto& flight : flights) {
        flight->refresh_enviroment_by_character(outfit);
        // step_on_star_effect reads this colour when it makes its puffs, so later dust matches the
        // new outfit.
        flight->color = Game::get_stairs_color_by_index(level, outfit);
        shade_stairs_for_height(flight.get());
    }
    colourAimLine(player.get());

    // Done before the early returns below, so an outfit without a companion, or a skeleton that
    // fails to load, leaves the pointer null, which the other companion methods check for.
    if (companion) companion->removeFromParent();
    companion = nullptr;
    const CompanionRow* row = companionOf(outfit);
    if (!row || !player) return;
    ve::SkeletonNode* node = SpaceDirector::get_spine_skeleton_animation(row->folder, row->name, true, true);
    if (!node) return;
    addChild(node, player->getLocalZOrder() + 1);
    node->clearTracks();
    // Poses the skeleton without advancing time, so that the bounds measured next belong to a real
    // pose.
    node->update(0);
    const float width = node->getSkeletonBounds().size.width;
    // With an area 400 wide, the 0.17 row asks for 68; a skeleton measuring 340 is scaled by 0.2.
    // An empty bounding box keeps its scale and avoids a division by zero.
    if (width > 0) node->setScale(row->width * area().width / width);
    node->setPosition(feetOf(player.get()));
    node->setCompleteListener([this](int, const std::string& animation, int) {
        // Completions of the idle tracks arrive here too and are ignored. So is "trawel_death",
        // which leaves a companion that has flown off from a won level where it is.
        if (animation != "trawel" || !companion) return;
        const CompanionRow* worn = companionOf(selectedOutfit());
        // The skulls go back to idling; the others only end the travel.
        if (worn && worn->outfit == SHOP_ITEM(10038))
            companion_idle(worn->third_once);
        else
            companion->clearTrack(kTravelTrack);
        // During the travel only the "target" bone was placed at the destination; the node itself
        // moves there now.
        companion->setPosition(companion_target);
    });
    companion = node;
    companion_idle(row->third_once);
}

// Takes `target` in layer space and remembers it for the complete listener. A companion that must
// start elsewhere has to be positioned before this call, because the bone is placed relative to
// the node.
void Gameplayb2d::companion_travel(ve::Vec2 target, const char* animation) {
    if (!companion) return;
    companion_target = target;
    if (ve::SkeletonBone* bone = companion->findBone("target")) {
        // From layer space through world space into the companion's own space, which takes its
        // position and scale into account.
        bone->setSkeletonPosition(companion->convertToNodeSpace(convertToWorldSpace(target)));
        companion->updateWorldTransform();
    }
    companion->setAnimation(kTravelTrack, animation, false);
}

void Gameplayb2d::companion_idle(bool third_once) {
    if (!companion) return;
    // The last argument is the loop flag: with third_once set, tracks 0, 1 and 3 loop and track 2
    // plays once; without it all four loop.
    for (int track = 0; track < kCompanionTracks; ++track)
        companion->setAnimation(track, kIdleAnimations[track], !(third_once && track == 2));
}
