/*
 * Answers questions about an enemy kind from two constant tables. Bosses are found by subtracting
 * the first boss number from the type, the plain boxes and semi-bosses by a search on their type.
 * The four lookups that take a type share the same boss test, and each has its own fallback when
 * that test fails. Nothing is stored between calls, so they can be made in any order.
 */
#include "core/BossCatalogue.h"

#include <array>
#include <string_view>

namespace {

// One boss. The head picture is not listed: it follows from the torso picture.
struct BossRow {
    // Must not be null, since get_name makes a std::string from it.
    const char* name;
    // Has to end in "2.png", or head_picture_of returns the torso's own name for the head.
    const char* torso_picture;
    // May exceed 1: boss 20002 at {1.6, 0.7} on a figure 100 wide and 200 high has a torso of 160
    // by 140.
    ve::Size torso;  // fractions of the figure's width and height
    ve::Size head;   // fractions of the figure's width and height
    // Signed: -0.12 on a figure 100 wide is an offset of -12.
    float head_dx;   // fraction of the figure's width
    ve::Color3B blood;
    // Runs from 0.5 to 1 in the table; 1 is also what get_hp_factor returns for a type that is no
    // boss.
    float hp_factor;
};

// Row i is boss ENEMY_TYPE_FIRST_BOSS + i.
constexpr std::array<BossRow, 60> kBosses = {{
    {"EVIL TONY", "bosses/evil_tony_2.png", {1.05f, 0.55f}, {0.95f, 0.5f}, 0, {0, 0, 0}, 0.7f},  // 20000
    {"JOHNNY GUN", "bosses/johny_gun_2.png", {1, 0.75f}, {0.8f, 0.5f}, -0.12f, {250, 218, 74}, 0.7f},  // 20001
    {"BIG BOB", "bosses/big_bob_2.png", {1.6f, 0.7f}, {0.95f, 0.5f}, -0.065f, {0, 0, 0}, 1},  // 20002
    {"SLAV THE CLAW", "bosses/slaw_the_claw_2.png", {1, 0.5f}, {0.7f, 0.5f}, 0, {165, 219, 251}, 1},  // 20003
    {"BRILLIANT MARCO", "bosses/brilliant_marco_2.png", {1, 0.5f}, {0.55f, 0.5f}, 0, {244, 178, 62}, 1},  // 20004
    {"POISONOUS JEFF", "bosses/poisonous_jeff_2.png", {1, 0.5f}, {0.9f, 0.5f}, 0, {227, 194, 72}, 1},  // 20005
    {"RED VIPER", "bosses/red_viper_2.png", {0.9f, 0.5f}, {0.65f, 0.5f}, 0.06f, {255, 255, 255}, 1},  // 20006
    {"SUPER COOPER", "bosses/super_kent_2.png", {0.9f, 0.5f}, {0.58f, 0.5f}, 0.04f, {244, 175, 79}, 1},  // 20007
    {"LUCKY PABLO", "bosses/lucky_pablo_2.png", {0.85f, 0.5f}, {0.8f, 0.5f}, 0.065f, {153, 166, 62}, 1},  // 20008
    {"GERALT THE GREY", "bosses/geralt_the_grey_2.png", {1, 0.5f}, {0.6f, 0.5f}, 0, {107, 107, 107}, 1},  // 20009
    {"MR V", "bosses/mr_v_2.png", {1, 0.5f}, {0.65f, 0.5f}, 0, {245, 184, 64}, 1},  // 20010
    {"DEAF ERIC", "bosses/loud_eric_2.png", {0.85f, 0.5f}, {0.95f, 0.5f}, 0, {36, 57, 58}, 1},  // 20011
    {"JUSTIN THE GREAT", "bosses/justin_the_great_2.png", {0.85f, 0.5f}, {0.65f, 0.5f}, 0, {21, 62, 101}, 1},  // 20012
    {"DAVID THE BALD", "bosses/david_the_bald_2.png", {1, 0.5f}, {0.65f, 0.5f}, 0, {139, 88, 52}, 0.7f},  // 20013
    {"WICKED RICK", "bosses/wicked_rick_2.png", {0.7f, 0.5f}, {0.55f, 0.5f}, 0, {172, 205, 219}, 1},  // 20014
    {"SILLY MORTY", "bosses/silly_morty_2.png", {0.55f, 0.5f}, {0.75f, 0.5f}, 0, {241, 196, 80}, 0.5f},  // 20015
    {"BARISTA BATISTA", "bosses/barista_batista_2.png", {0.9f, 0.5f}, {0.58f, 0.5f}, 0.07f, {163, 218, 235}, 1},  // 20016
    {"LAME ALBERTO", "bosses/lame_alberto_2.png", {0.7f, 0.5f}, {0.7f, 0.5f}, 0, {222, 114, 47}, 0.5f},  // 20017
    {"GREEDY SANCHEZ", "bosses/greedy_sanchez_2.png", {1.3f, 0.5f}, {0.5f, 0.5f}, 0, {121, 22, 43}, 1},  // 20018
    {"GLAMOROUS MATTHEW", "bosses/glamorous_matthew_2.png", {0.9f, 0.5f}, {0.75f, 0.5f}, 0.07f, {193, 50, 100}, 0.5f},  // 20019
    {"BAD VINCENZO", "bosses/BAD VINCENZO2.png", {1.4f, 0.5f}, {1.1f, 0.5f}, -0.04f, {141, 70, 246}, 0.7f},  // 20020
    {"BLACK JACK", "bosses/BLACK JACK2.png", {1.05f, 0.5f}, {0.8f, 0.5f}, 0, {135, 52, 118}, 1},  // 20021
    {"TRICKY TED", "bosses/BLOODY DEXTER2.png", {0.38f, 0.5f}, {0.8f, 0.5f}, 0, {224, 105, 43}, 0.7f},  // 20022
    {"DAZZLING RICARDO", "bosses/DAZZLING RICARDO2.png", {1, 0.5f}, {0.8f, 0.5f}, 0, {254, 247, 152}, 1},  // 20023
    {"DRUNKARD MOE", "bosses/DRUNKARD MOE2.png", {0.75f, 0.5f}, {1, 0.5f}, 0.025f, {154, 179, 78}, 0.6f},  // 20024
    {"FANCY DAMIAN", "bosses/FANCY DAMIAN2.png", {1.2f, 0.5f}, {0.7f, 0.5f}, 0, {235, 86, 239}, 1},  // 20025
    {"HANDSOME GEORGE", "bosses/HANDSOME GEORGE2.png", {0.85f, 0.5f}, {0.65f, 0.5f}, 0.045f, {179, 108, 59}, 0.6f},  // 20026
    {"LIL BILL", "bosses/LIL’ BILL2.png", {0.65f, 0.5f}, {0.9f, 0.5f}, 0, {179, 51, 230}, 1},  // 20027
    {"PUNCHY DONALD", "bosses/PUNCHY CONOR2.png", {1, 0.5f}, {0.7f, 0.5f}, 0.025f, {246, 197, 74}, 1},  // 20028
    {"SCARY FLORIAN", "bosses/SCARY FLORIAN2.png", {0.6f, 0.5f}, {0.9f, 0.5f}, -0.025f, {86, 177, 53}, 1},  // 20029
    {"SHARP CLARK", "bosses/SHARP CLARK2.png", {1, 0.5f}, {0.75f, 0.5f}, 0, {255, 255, 255}, 0.8f},  // 20030
    {"SKINNY PHIL", "bosses/SKINNY PHIL2.png", {0.28f, 0.5f}, {0.8f, 0.5f}, 0.025f, {30, 30, 30}, 0.5f},  // 20031
    {"UGLY GUS", "bosses/UGLY GUS2.png", {0.55f, 0.5f}, {0.8f, 0.5f}, 0, {241, 182, 66}, 0.65f},  // 20032
    {"WHITE JOHN", "bosses/WHITE JOHN2.png", {0.6f, 0.5f}, {0.6f, 0.5f}, 0, {255, 255, 255}, 1},  // 20033
    {"DRAGON BILL", "bosses/dragon_bill_2.png", {0.85f, 0.5f}, {0.5f, 0.5f}, 0, {138, 202, 62}, 1},  // 20034
    {"SLEEPY ALFRED", "bosses/sleepy_alfred_2.png", {0.88f, 0.5f}, {0.75f, 0.5f}, 0, {147, 211, 249}, 1},  // 20035
    {"ONE EYED JOE", "bosses/one_eyed_carl_2.png", {0.75f, 0.5f}, {1.1f, 0.5f}, 0, {135, 127, 121}, 1},  // 20036
    {"STINKY CLYDE", "bosses/stinky_clyde_2.png", {0.7f, 0.5f}, {0.85f, 0.5f}, 0.05f, {138, 183, 62}, 1},  // 20037
    {"FREAKY FABIO", "bosses/freaky_fabio_2.png", {0.85f, 0.5f}, {1.1f, 0.5f}, 0, {227, 216, 72}, 1},  // 20038
    {"PIKA BOOM", "bosses/pika_boom_2.png", {0.9f, 0.5f}, {1, 0.5f}, 0, {250, 224, 75}, 1},  // 20039
    {"CRIMSON RON", "bosses/dead_loop_2.png", {0.8f, 0.5f}, {0.85f, 0.5f}, -0.015f, {0, 0, 0}, 1},  // 20040
    {"SHELDON SHOOTER", "bosses/sheldon_shooter_2.png", {0.7f, 0.5f}, {0.6f, 0.5f}, 0, {255, 255, 255}, 1},  // 20041
    {"JOHN PISTOLSON", "bosses/homer_pistolson_2.png", {0.8f, 0.5f}, {0.6f, 0.5f}, -0.05f, {247, 207, 70}, 1},  // 20042
    {"LUCY FERR", "bosses/lucy_ferr_2.png", {0.7f, 0.5f}, {0.7f, 0.5f}, 0, {0, 0, 0}, 1},  // 20043
    {"WIDOW BAKER", "bosses/widow_baker_2.png", {0.6f, 0.5f}, {0.8f, 0.5f}, 0, {12, 32, 44}, 1},  // 20044
    {"MIKKEL SCARN", "bosses/mikkel_scarn_2.png", {0.7f, 0.5f}, {0.6f, 0.5f}, 0, {122, 122, 122}, 1},  // 20045
    {"NORMAN BYTES", "bosses/norman_bytes_2.png", {0.5f, 0.5f}, {1, 0.5f}, 0, {67, 138, 41}, 1},  // 20046
    {"DAMNED ANTONIO", "bosses/damned_antonio_2.png", {0.5f, 0.5f}, {0.75f, 0.5f}, 0, {0, 0, 0}, 0.6f},  // 20047
    {"SHADY SHAWN", "bosses/shady_shawn_2.png", {0.45f, 0.5f}, {0.85f, 0.5f}, 0.07f, {172, 101, 36}, 0.6f},  // 20048
    {"SLEAK NICK", "bosses/sleak_nick_2.png", {0.7f, 0.5f}, {0.65f, 0.5f}, 0, {255, 255, 255}, 1},  // 20049
    {"CURSED ALDO", "bosses/cursed_aldo_2.png", {0.4f, 0.5f}, {0.6f, 0.5f}, 0, {0, 0, 0}, 1},  // 20050
    {"CRISTO GUNALDO", "bosses/christiano_gunaldo_2.png", {0.75f, 0.5f}, {0.6f, 0.5f}, 0, {231, 177, 87}, 1},  // 20051
    {"CONTRACTOR 76", "bosses/agent_76_2.png", {0.65f, 0.5f}, {0.45f, 0.5f}, 0, {0, 0, 0}, 1},  // 20052
    {"CRAZY ATOS", "bosses/crazy_atos_2.png", {0.75f, 0.5f}, {0.65f, 0.5f}, 0, {131, 52, 32}, 1},  // 20053
    {"GORDON BEEMAN", "bosses/gordon_beeman_2.png", {0.65f, 0.5f}, {0.8f, 0.5f}, 0, {255, 255, 255}, 1},  // 20054
    {"BAD SANTA", "bosses/bad_santa_2.png", {1.1f, 0.5f}, {0.9f, 0.5f}, -0.08f, {0, 0, 0}, 1},  // 20055
    {"DR TERRIBLE", "bosses/dr_terrible_2.png", {0.8f, 0.5f}, {0.5f, 0.5f}, 0, {198, 190, 163}, 1},  // 20056
    {"KING BEAN", "bosses/king_bean_2.png", {1.3f, 0.5f}, {0.65f, 0.5f}, 0, {82, 37, 92}, 1},  // 20057
    {"DART MAKER", "bosses/dart_maker_2.png", {0.65f, 0.5f}, {0.85f, 0.5f}, -0.075f, {108, 137, 151}, 1},  // 20058
    {"FABULOUS KEN", "bosses/condemned_benny_2.png", {0.9f, 0.5f}, {0.85f, 0.5f}, 0.075f, {209, 88, 37}, 1},  // 20059
}};
// Ties the table to the numbers: 20059 - 20000 + 1 = 60. It sees the declared length, not the rows
// written, so a new boss needs its row at the end, the array length and the last boss number
// changed together.
static_assert(kBosses.size() == ENEMY_TYPE_LAST_BOSS - ENEMY_TYPE_FIRST_BOSS + 1);

// The kinds drawn without a boss row: the plain boxes and the semi-bosses.
constexpr const char* kSemiBossHead = "bosses/semi_boss_head.png";
// Carries its type because these rows are searched, not indexed, so their order is free. There is
// no head offset here: EnemyLook's default of 0 stands.
struct PlainRow {
    ENEMY_TYPE type;
    ve::Size torso;
    ve::Size head;
    const char* torso_picture;
    const char* head_picture;
};
constexpr std::array<PlainRow, 6> kPlainKinds = {{
    {ENEMY_TYPE_ORDINARY_1, {0.65f, 0.5f}, {0.8f, 0.45f}, "", ""},
    {ENEMY_TYPE_ORDINARY_2, {1, 0.5f}, {0.85f, 0.4f}, "", ""},
    {ENEMY_TYPE_ORDINARY_3, {0.5f, 0.85f}, {0.5f, 0.3f}, "", ""},
    {ENEMY_TYPE_SEMI_BOSS_1, {0.7f, 0.55f}, {0.8f, 0.5f}, "bosses/semi_boss_body_1.png", kSemiBossHead},
    {ENEMY_TYPE_SEMI_BOSS_2, {0.65f, 0.55f}, {0.8f, 0.5f}, "bosses/semi_boss_body_2.png", kSemiBossHead},
    {ENEMY_TYPE_SEMI_BOSS_3, {1.05f, 0.55f}, {0.8f, 0.5f}, "bosses/semi_boss_body_3.png", kSemiBossHead},
}};

// The one boss whose head picture does not follow the torso's name: the
// torso's file name carries an apostrophe the head's lacks.
constexpr ENEMY_TYPE kLilBill = ENEMY_TYPE(20027);
constexpr const char* kLilBillHead = "bosses/LIL BILL1.png";

// The pointer refers to the constant table and stays valid for the whole run. Type 20027 gives
// index 27, LIL BILL. Row order is therefore part of the data: moving a row gives its boss another
// number.
const BossRow* boss_row(ENEMY_TYPE type) {
    // Both bounds are inclusive, and the test must come before the difference is used as an index.
    // The callers take null to mean "not a boss".
    if (type < ENEMY_TYPE_FIRST_BOSS || type > ENEMY_TYPE_LAST_BOSS) return nullptr;
    return &kBosses[type - ENEMY_TYPE_FIRST_BOSS];
}

// Torso pictures end in "2.png" (after "_" or directly after the name); the
// head is the same name ending in "1.png".
std::string head_picture_of(ENEMY_TYPE type, const std::string& torso) {
    // Tested before the general rule, which would answer "bosses/LIL’ BILL1.png", with the
    // apostrophe kept.
    if (type == kLilBill) return kLilBillHead;
    static constexpr std::string_view kTorsoEnd = "2.png";
    std::string head = torso;
    // The length test guards the subtraction: sizes are unsigned, and a shorter name would wrap to
    // a huge position. For "bosses/mr_v_2.png", 17 characters, the ending starts at 12, and the
    // '2' there becomes '1', giving "bosses/mr_v_1.png".
    if (head.size() >= kTorsoEnd.size() && head.compare(head.size() - kTorsoEnd.size(), kTorsoEnd.size(), kTorsoEnd) == 0)
        head[head.size() - kTorsoEnd.size()] = '1';
    // A name without the ending comes back unchanged.
    return head;
}

} // namespace

EnemyLook BossCatalogue::get_look(ENEMY_TYPE type) {
    EnemyLook look;
    // Set before any lookup, so even an unknown type comes back with its own number beside the
    // empty look.
    look.type = type;
    if (const BossRow* row = boss_row(type)) {
        look.torso = row->torso;
        look.head = row->head;
        look.torso_picture = row->torso_picture;
        // Built from the field filled just above, so it has to stay after that line.
        look.head_picture = head_picture_of(type, look.torso_picture);
        look.head_dx = row->head_dx;
        return look;
    }
    for (const PlainRow& row : kPlainKinds) {
        // The types in the table are distinct, so the first match is the one match and the loop
        // can stop after it.
        if (row.type != type) continue;
        look.torso = row.torso;
        look.head = row.head;
        // The three semi-bosses each have their own body picture but share one head picture.
        look.torso_picture = row.torso_picture;
        look.head_picture = row.head_picture;
        break;
    }
    // Reached by a plain kind with its row copied, and by an unknown type with the defaults of
    // EnemyLook untouched; no error is raised, so zero boxes are the sign of it.
    return look;
}

std::string BossCatalogue::get_name(ENEMY_TYPE type) {
    const BossRow* row = boss_row(type);
    // The text is copied into the returned string, so the caller owns what it gets.
    return row ? row->name : "";
}

ve::Color3B BossCatalogue::get_blood_color(ENEMY_TYPE type) {
    const BossRow* row = boss_row(type);
    // Black is also a real entry, for instance for boss 20000, so the colour cannot tell a boss
    // from another type.
    return row ? row->blood : ve::Color3B::black();
}

float BossCatalogue::get_hp_factor(ENEMY_TYPE type) {
    const BossRow* row = boss_row(type);
    // A neutral 1 lets a caller multiply any type's hit points without asking first whether it is
    // a boss; 20015 gives 0.5.
    return row ? row->hp_factor : 1.0f;
}

std::vector<ENEMY_TYPE> BossCatalogue::get_bosses() {
    std::vector<ENEMY_TYPE> bosses;
    bosses.reserve(kBosses.size());
    // Counts in int because a plain enum has no ++ of its own, and casts back for each entry. The
    // list comes from the number range, not from the rows; the static_assert above keeps the two
    // at the same length.
    for (int type = ENEMY_TYPE_FIRST_BOSS; type <= ENEMY_TYPE_LAST_BOSS; ++type) bosses.push_back(ENEMY_TYPE(type));
    return bosses;
}
