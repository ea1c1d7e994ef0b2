#pragma once
// The layer a run is played on. It owns, for one run, the tower of flights,
// the player and the enemies, the shots in flight, the coins and the loose
// parts, all of them children of the layer itself (not of its container);
// sizes, speeds and offsets are fractions of the container, Wc × Hc.
//
// The lists below retain what they list; the scene graph owns the nodes. An
// object leaves its list when the layer retires it (removeBodyAndSprite, the
// physics update detaches it after the next step).
//
// Fire requests of the figures arrive through ObjectDelegate; the contact
// filter ties loose objects to their own flight.
#include <string>
#include <vector>

#include "combat/ObjectDelegate.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Label.h"
#include "engine/skeleton/SkeletonNode.h"
#include "gameplay/Coin.h"
#include "gameplay/DecorationSchedule.h"
#include "gameplay/GameplayDelegate.h"
#include "gameplay/OutfitsRuby.h"
#include "gameplay/ShopLamp.h"
#include "gameplay/ThrownObject.h"
#include "physics/SPPhysicsLayer.h"
#include "progression/Shop.h"

class Enemy;
class Player;
class Shot;
class Stairs;

class Gameplayb2d : public SPPhysicsLayer, public ObjectDelegate {
public:
    // Autoreleased; null when the physics layer fails to initialise.
    static Gameplayb2d* create();
    bool init() override;

    virtual int getScore() const { return Score; }
    virtual void setScore(int value) { Score = value; }
    // Not owned; null skips every report.
    virtual GameplayDelegate* getDelegate() const { return delegate; }
    virtual void setDelegate(GameplayDelegate* value) { delegate = value; }

    // ---- fire requests (ObjectDelegate); points in world space ----
    // One ordinary bullet: sound, vibration, the shot with its velocity and
    // list, the shooter's shell and kick-back, the muzzle flash and smoke.
    void shoot(MainObject* shooter, ve::Vec2 from, ve::Vec2 to) override;
    // One special-weapon shot (guns 28, 31, 36, 72), invisible except for
    // gun 36; the muzzle glow and a screen shake for 28, 31 and 36.
    void shootCustom(MainObject* shooter, ve::Vec2 from, ve::Vec2 to, SHOP_ITEM gun) override;
    ve::Vec2 getMainPlayerWorldPos() override;

    // The world's contact filter (inside the step): a flight and an object
    // thrown onto a flight meet exactly when it is that object's flight;
    // every other pair, and any fixture without user data, goes by the
    // category/mask rule.
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

    // ---- the tower ----
    // Builds one flight on top of the tower (the first one: three container
    // heights of floor, 0.1 Hc below the layer's middle, never mirrored, no
    // enemy), shades it and deals it a decoration when one is due. Call
    // outside the world's step.
    Stairs* add_next_stairs();
    // With a flight: the one directly above it, null for the top one (or one
    // not in the tower). With null: the lowest flight not yet reached, or the
    // top one when all are reached; null for an empty tower.
    Stairs* get_next_stairs(Stairs* flight) const;
    Stairs* get_first_stairs() const;
    Stairs* get_last_stairs() const;
    // Each channel int(to × p + from × (1 − p)), p = percent / 100.
    static ve::Color3B getGradientColor(ve::Color3B from, ve::Color3B to, float percent);
    // Shows the flight in its colour darkened toward black by its centre's
    // height on the screen over the layer's height (0..1): the higher, the darker.
    void shade_stairs_for_height(Stairs* flight);

    // Creates the next enemy of the level with its feet at `position` (layer
    // space), body inactive, facing left when `mirrored`; the caller hides
    // it. The first kills_required are ordinary (kinds 1 and 3, and 2 above
    // level 3, one hit point); the next is the level's boss (kept in the store
    // with its remaining hit points); after it, null.
    Enemy* add_enemy(ve::Vec2 position, bool mirrored);

    // ---- the run: preparing, starting, the tap and the frame loop ----
    // Builds the run: the weak gravity, the level's kills before the boss, the
    // first flight (solid) with the player, ten more flights with their hidden
    // enemies; schedules the frame loop. Call once, right after create().
    void gameplay_prepare();
    // Play begins: the camera follows, the second flight turns solid and its
    // enemy walks in, and the player climbs the first flight.
    void gameplay_start();
    // A tap fires the player's gun unless the run is over, the player climbs
    // or a trigger of this turn is still being dealt with. Always consumes
    // the touch.
    bool onTouchBegan(ve::Touch* touch) override;
    // One frame of the run. `dt` (the real frame time) is ignored: every
    // motion and the physics step advance by exactly 1/60 s, so slow frames
    // slow the game down instead of making steps larger.
    void gameplay_update(float dt);
    // Eases the layer vertically so that the player stays between 30 % and
    // 47.5 % of the screen height (2 % of the distance per call); never moves
    // it sideways. Nothing after game over or while the camera does not follow.
    void update_camera(float dt);
    // The run is over: reports gameplay_gameover(false) the first time only.
    void gameover();
    // The oldest live enemy (the one being faced), or null.
    Enemy* get_first_enemy() const;
    // Seconds between the last missed shot of a trigger leaving play and the
    // enemy's return fire.
    static constexpr float kReturnFireDelay = 0.2f;

    // ---- the continue and the outfit companion (gameplay/GameplayContinue.cpp) ----
    // Tag of the delayed "back to game" sound on the layer.
    static constexpr int kBackToGameActionTag = 222;
    // Brings the dead player back after a continue: it flies in from beside
    // the play area behind a red light, lands on its own flight facing the
    // same enemy (whose gun is refreshed), and the turn restarts with the
    // sweep moving down.
    void game_continue_watched();
    // After the selected gun changed: the player's gun rebuilt, its aim line
    // recoloured.
    void refresh_player_gun();
    // After the selected outfit changed: the player re-dressed, every flight
    // recoloured and its decorations re-textured, the aim line recoloured,
    // and the outfit's companion (if it has one) made anew at the player's feet.
    void refresh_player_outfit();
    // Sends the companion to `target` (layer space) with the travel animation
    // `animation` ("trawel" or "trawel_death") on track 5; when "trawel"
    // completes, the companion stands at the target. Nothing without one.
    void companion_travel(ve::Vec2 target, const char* animation);
    // The companion's idle tracks 0..3; track 2 plays once when `third_once`.
    void companion_idle(bool third_once);

    // ---- the dressing while a shop is open (gameplay/GameplayDressing.cpp) ----
    // The weapon shop's lamp over the player: made once (hidden, then shown
    // animated); nothing without a player or with a lamp already there.
    void add_shop_lamp();
    // The lamp rises away and goes; nothing without one.
    void remove_shop_lamp();
    // Styles the lamp for weapon-shop page `page`: pages outside 0..7 count as
    // 0 (999 stays), pages 1 and 2 share one look; `flag` delays the switch.
    void refresh_lamp(SHOP_PAGE_TYPE page, bool flag);
    // The outfits screen's lockers, the shade round the player and the light
    // at his feet, all made transparent and hidden; only what is missing is made.
    void add_outfits_ruby();
    // Lockers out, shade and light faded away, then all three go.
    void remove_outfits_ruby();
    // The lockers of outfits page `page` shown; with `lights` the shade and
    // the light fade in.
    void refresh_outfits_ruby(OUTFITS_PAGE_TYPE page, bool flag, bool lights);
    // The put-on animation after an outfit was bought or claimed: the figure
    // is re-dressed at its "change" event, the lockers shake at "shake", and
    // when it ends touch dispatch is switched back on (the host switched it
    // off). Without the skeleton the figure is re-dressed and touches come
    // back at once.
    void animate_purchase_outfit();
    // A put-on animation is playing.
    bool putting_on_outfit() const { return put_on.get() != nullptr; }
    // Action tag of the shade's and light's fades.
    static constexpr int kDressingFadeTag = 11;
    static constexpr int kShopLampZ = 99998;

    // ---- climbing, arrivals and the level's end (gameplay/GameplayClimb.cpp) ----
    // Tags of the timed flow: an actor's climb, an enemy's walk-in (and the
    // boss entrance's delays on the layer), the wobble of a walking enemy of
    // kind 2, the player's delayed follow-up climb after a hit that did not kill.
    static constexpr int kClimbActionTag = 331;
    static constexpr int kWalkInActionTag = 332;
    static constexpr int kWobbleActionTag = 333;
    static constexpr int kFollowUpClimbActionTag = 222;

    // Creates the run's player standing on `flight` (armoured, facing right,
    // dressed for the selected outfit) and keeps it in `player`.
    void add_player(Stairs* flight);
    // Sends the player up the flight above `flight` (null: the lowest flight
    // not reached yet), a jump per step; on arrival aiming restarts and the
    // flight above the new one becomes solid. Once the boss is dead (kills >
    // kills_required) the climb closes the level on the landing instead and
    // the player walks off sideways: the next level, its kills and a fresh
    // boss are stored, the better-gun ramp shortens and, 1 s later,
    // gameplay_level_completed is reported, once per layer (the host records
    // the win in the lose/win streak when told). False, and
    // nothing changes, while a climb runs, after game over, without a player
    // or without a flight to climb to.
    bool move_player_up(Stairs* flight);
    // Brings the flight's hidden enemy into play and onto its landing, by its
    // kind; the boss makes its entrance (hearts bar report, exit light, spin
    // jump, landing dust and shake) and then calls the player up towards it.
    void move_enemy_to_finish_pos(Stairs* flight);
    // The wounded enemy climbs to the flight above its own and takes it over
    // (an enemy already waiting there is retired). False while it climbs,
    // after game over, or when no flight is above it.
    bool move_enemy_up(Enemy* enemy);
    // The exit light beside the flight above the player's, with its sound.
    void show_new_level_doors();
    // 2 or 3 puffs of dust in the flight's colour where a foot lands
    // (`position` in layer space).
    void step_on_star_effect(ve::Vec2 position, Stairs* flight);
    // Nothing: the level's end throws no coins.
    void gameplay_level_complete_coins_rain();

    enum class LightEase { in, in_out };
    // A "teleport_light_0.png" light one z-order below the player, 0.1 Hc high,
    // that slides in from one light-width outside the play area's right (or
    // left, mirrored) edge to that edge at height `y` (layer space) in 0.2 s,
    // stays `stay` seconds, fades out in 0.2 s and removes itself. Null when
    // the picture is missing.
    ve::Sprite* teleport_light(bool right_side, float y, LightEase ease, float stay);

    // ---- loose parts ----
    // Debris where `shot` struck `flight` (`point` in layer space): a ricochet
    // sound and 3..5 (gun 60: 1..2) debris of the flight's colour thrown away
    // from the staircase, belonging to that flight, in `loose_parts`.
    void shot_to_stairs_explode_effect(Shot* shot, ve::Vec2 point, Stairs* flight);

    // ---- hits, kills and what they throw (gameplay/GameplayHits.cpp) ----
    // Tags: the float and fade of a score label and of the head-shot label;
    // an enemy's knock-back after a hit that did not kill.
    static constexpr int kLabelActionTag = 111;
    static constexpr int kKnockBackActionTag = 2222;

    // The physics layer's reports, after the step, in the order the contacts
    // were made; `point` in metres, layer space. Both go to collisionHandle.
    void collisionContactDidBegin(SPPhysicsSprite* a, SPPhysicsSprite* b, ve::Vec2 point,
                                  SPPhysicsContact contact) override;
    void collisionContactDidEnd(SPPhysicsSprite* a, SPPhysicsSprite* b, ve::Vec2 point,
                                SPPhysicsContact contact) override;
    // Files the two sprites by node tag (a sprite without a body, with an
    // inactive body or with its body marked for removal files nothing; of two
    // with the same tag, b is kept) and applies the rule of the pair: a
    // bullet or special shot striking an enemy or an occupied flight, an
    // enemy's bullet striking the player or a flight, a coin reaching the
    // player (begin or end), a shot leaving its shooter (end: it turns solid).
    void collisionHandle(SPPhysicsSprite* a, SPPhysicsSprite* b, SPPhysicsContact contact, bool began, bool ended);
    // The death of a figure: its own kill handling, the death jump (the
    // figure is marked must_be_deleted when it lands), and for an enemy on a
    // flight its blood and gun, for the player its gun and blood.
    void kill_object(MainObject* figure, bool head);
    // 7..10 drops (20..25 for a head) of the figure's blood at `position`
    // (layer space), belonging to `flight`, in `loose_parts`.
    void blood_on_stairs_explode_effect(ve::Vec2 position, Stairs* flight, bool head, MainObject* figure);
    // "+points" on `overlay` below the header row, stacked under the labels
    // still floating; it floats up, fades and removes itself. Nothing without
    // an overlay.
    void add_info_label(int points, bool head);
    // Drops `label` from score_labels (when listed) and from its parent.
    void removeScoreLabel(ve::Label* label);
    // "-damage" at `position` (layer space) on the layer, growing, rising and
    // fading; removes itself.
    void add_damage_label(int damage, ve::Vec2 position, bool head);
    // The one head-shot label on `overlay` (made on first use), restarted
    // with `text`. Nothing without an overlay.
    void add_headshot_label(const std::string& text);
    // Voice and label for headshot_streak (nothing at 0 or below); keeps the
    // longest streak in "headshots".
    void add_headshot_voice();
    // Where a bullet strikes a figure or a flight (`point` in layer space):
    // a splash of `colour` (bigger on a head), or for guns 64..72 the
    // explosion with its sound.
    void shot_explode_effect(ve::Vec2 point, bool head, ve::Color3B colour, Shot* shot);

    // ---- the special weapons (gameplay/GameplaySpecial.cpp) ----
    // What a special shot of the player does where it ended: `shooter` fired
    // `shot`, which struck `flight` (null: an enemy, or it left the screen) at
    // `to`; `from` is the shooter's muzzle; both points in layer space;
    // `on_flight` tells a strike on a flight (a miss). Each beam or blast puts
    // an ordinary bullet of the shot's gun, solid and unseen, at `to`, moving
    // on slowly away from `from`; that bullet does the damage, and for the
    // player's shot it is counted as one more shot of the trigger.
    // The rail-gun beam (gun 31) and the spark-gun lightning (gun 28), drawn
    // from the muzzle to `to`; the bullet comes at the animation's "kill" event.
    void railgunEffect(MainObject* shooter, Shot* shot, Stairs* flight, ve::Vec2 from, ve::Vec2 to, bool on_flight);
    void sparkgunEffect(MainObject* shooter, Shot* shot, Stairs* flight, ve::Vec2 from, ve::Vec2 to, bool on_flight);
    // The blast of gun 36 at `to`, above everything on the layer; the bullet
    // comes at once.
    void bfgEffect(MainObject* shooter, Shot* shot, Stairs* flight, ve::Vec2 from, ve::Vec2 to, bool on_flight);
    // The grenade of gun 72 thrown from the shooter to `to` in 0.7..0.8 s: it
    // is itself the bullet (the tap counted it as one of the trigger's
    // shots); having struck nothing, it is retired 0.1 s after it landed. The
    // shooter's gun picture is hidden for 0.65 s.
    void dropItemEffect(MainObject* shooter, Shot* shot, Stairs* flight, ve::Vec2 from, ve::Vec2 to, bool on_flight);

    // Throws one coin from the enemy's gun onto `flight`, in `coins`; it can
    // pay at once and is pulled towards the player 0.8..1 s later.
    void drop_coins_from_enemy(MainObject* enemy, Stairs* flight);
    // Throws the actor's gun onto `flight` and hides the gun in its hand.
    void drop_weapon(MainObject* actor, Stairs* flight);
    // Throws the actor's helmet and vest apart onto `flight`, with the
    // armour sound; the caller takes the armour off.
    void drop_armor(MainObject* actor, Stairs* flight);

    // The container's size Wc × Hc (creates the container on first use).
    ve::Size area() { return getContainer()->getContentSize(); }

    // ---- state of the run (read and written by the parts of the game loop) ----
    GameplayDelegate* delegate = nullptr;   // not owned
    ve::Node* overlay = nullptr;            // not owned; the host's overlay layer
    bool continue_used = false;
    int Score = 0;

    ve::RefPtr<Player> player;
    std::vector<ve::RefPtr<Enemy>> enemies;           // creation order
    std::vector<ve::RefPtr<Shot>> player_shots;       // in flight
    std::vector<ve::RefPtr<Shot>> enemy_shots;
    std::vector<ve::RefPtr<SPPhysicsSprite>> loose_parts;  // retired once off screen
    std::vector<ve::RefPtr<Coin>> coins;
    // Thrown guns and armour pieces. They stay where they come to rest; one
    // whose flight has left the tower can meet nothing again and falls for
    // ever, so it is retired once it has fallen below the screen.
    std::vector<ve::RefPtr<ThrownObject>> thrown_pieces;
    std::vector<ve::RefPtr<Stairs>> flights;          // the tower, bottom first
    DecorationSchedule decorations;
    std::vector<ve::RefPtr<ve::Node>> to_remove;      // detached at the start of the next frame

    bool aiming = false;
    bool sweep_down = true;
    float sweep_time = 0;
    bool return_fire = false;
    bool game_over = false;
    bool camera_follow = false;
    bool enemy_firing = false;
    bool bring_next_enemy = false;
    bool moving = false;
    bool firing = false;
    bool level_finished = false;
    bool boss_intro_shown = false;
    bool shot_hit = false;
    bool boss_fight = false;
    bool boss_head_hit = false;
    bool boss_head_counted = false;
    int headshot_streak = 0;
    int shots_pending = 0;
    int flights_built = 0;
    int kills = 0;
    int enemies_created = 0;
    int kills_required = 0;
    std::vector<ve::RefPtr<ve::Label>> score_labels;  // floating, oldest first; children of `overlay`
    ve::RefPtr<ve::Label> headshot_label;             // child of `overlay` once made; null before
    ve::RefPtr<ve::SkeletonNode> companion;           // the outfit's companion, child of the layer; or null
    // The shop dressing, children of the layer while shown; null otherwise.
    ve::RefPtr<ShopLamp> shop_lamp;
    ve::RefPtr<OutfitsRuby> outfits_ruby;
    ve::RefPtr<ve::Sprite> outfits_shade;
    ve::RefPtr<ve::Sprite> outfits_light;
    ve::RefPtr<ve::SkeletonNode> put_on;              // the put-on animation while it plays

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    Gameplayb2d();
    ~Gameplayb2d() override;
    // A layer leaving in the middle of a put-on gives touches back.
    void onExit() override;

private:
    // Shot creation common to both fire requests: the shot placed at `from`
    // (layer space), coloured, prepared, turned, listed and tagged, with its
    // velocity. `special` picks the special-weapon tags.
    Shot* launchShot(MainObject* shooter, ve::Vec2 from, ve::Vec2 to, SHOP_ITEM gun, float angle, bool special,
                     bool visible);
    void vibrateFor(SHOP_ITEM gun);
    // The world point of the shooter's muzzle flash, in layer space.
    ve::Vec2 muzzleInLayer(MainObject* shooter);
    void muzzleFlashAndSmoke(SHOP_ITEM gun, ve::Vec2 muzzle, ve::Vec2 to, float angle, float smokeScale);
    // A sprite at `at` growing from nothing to `width` points while fading
    // out, eased out; removes itself.
    void growingGlow(const char* picture, ve::Color3B tint, ve::Vec2 at, float width, float seconds);
    bool isPlayersShot(MainObject* shooter) const;

    // The frame loop's parts (gameplay/Gameplayb2d.cpp).
    void advancePlayerShots();
    void advanceEnemyShots();
    void retireShotOfTrigger(Shot* shot);
    void leaveTrail(Shot* shot);
    void startReturnFire();
    void advanceFiguresAndLoot();
    void advanceFlights();
    // Fires the player's gun for a tap (the trigger's completion stops the sweep).
    void firePlayersGun(bool perfect);
    // Loop time (seconds) until return_fire is set; negative when none is due.
    float return_fire_in = -1;
    // Where the companion's travel ends (layer space).
    ve::Vec2 companion_target;

    // The special weapons (gameplay/GameplaySpecial.cpp). The player's special
    // shot ended at `to` (layer space): the effect of its gun from the
    // player's muzzle. May append to player_shots.
    void special_shot_effect(Shot* shot, Stairs* flight, ve::Vec2 to, bool on_flight);
    // The frame loop found the player's `shot` off the screen: guns 31, 28
    // and 72 draw their effect to where it left; anything else does nothing.
    void special_shot_left_screen(Shot* shot);
    struct SpecialRelease;
    // What the bullet of the effect needs, taken now; for the player's shot
    // it counts that bullet as one more shot of the trigger.
    SpecialRelease captureRelease(MainObject* shooter, Shot* shot, ve::Vec2 from, ve::Vec2 to, bool on_flight);
    void releaseSpecialBullet(const SpecialRelease& release);
    // The shake and two flashes where a special shot struck a flight.
    void specialMissFlashes(ve::Vec2 at);
    struct BeamLook;
    void beamEffect(const BeamLook& look, MainObject* shooter, Shot* shot, ve::Vec2 from, ve::Vec2 to, bool on_flight);

    // The rules of hit resolution (gameplay/GameplayHits.cpp); `at` is the hit
    // point in layer space.
    void special_shot_struck(Shot* shot, Stairs* flight, ve::Vec2 at);
    void player_shot_struck_enemy(Shot* shot, Enemy* enemy, ve::Vec2 at, const SPPhysicsContact& contact);
    void enemy_survives_hit(Enemy* enemy, bool boss);
    void enemy_killed(Enemy* enemy, Shot* shot, bool head, bool boss);
    void enemy_shot_struck_player(Shot* shot, Player* target, ve::Vec2 at);
};
