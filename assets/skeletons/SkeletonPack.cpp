// The placeholder skeletons. Each design keeps the names the game looks up
// (animations, skins, the "target" bone, events) and timings that fit what the
// game waits for; the pictures are plain shapes.
#include "assets/skeletons/SkeletonPack.h"

#include "assets/skeletons/RegionPainters.h"
#include "assets/skeletons/SkeletonBuilder.h"

namespace velvo_assets {

namespace {

using ve::BlendMode;
using ve::Color4B;

// Picture pixels use Rgba and slot tints use Color4B, so white exists in both types. A region
// painted white takes its visible colour from the slot, which is how one "track" picture serves
// both switch states.
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Color4B kOpaque{255, 255, 255, 255};
// White with zero alpha, not black: a fade between kOpaque and kClear then moves alpha alone and
// the red, green and blue stay at 255 throughout.
constexpr Color4B kClear{255, 255, 255, 0};

// Keeps the tint's own colour while changing its alpha, so a tinted slot fades out without
// drifting towards white, as it would if its last key were kClear.
Color4B withAlpha(Color4B c, uint8_t a) { return {c.r, c.g, c.b, a}; }

// ---- settings switch --------------------------------------------------------
SkeletonBuilder toggle() {
    SkeletonBuilder b("toggle");
    b.region("track", 120, 56, pillPainter(kWhite, {200, 200, 200, 255}));
    b.region("knob", 52, 52, discPainter(kWhite, {170, 170, 170, 255}));
    b.bone("root", "");
    // The setup pose is the off state. Translate keys are offsets from this position, so 0 leaves
    // the knob at x = -32 and 64 puts it at +32. With the 50 point knob its outer edge reaches 32
    // + 25 = 57, inside the track's half width of 60.
    b.bone("knob", "root", -32, 0);
    const Color4B off(110, 110, 110, 255), on(76, 200, 100, 255);
    b.slot("track", "root", "track", off);
    b.slot("knob", "knob", "knob");
    b.attach("track", "track", "track", 0, 0, 120, 56);
    b.attach("knob", "knob", "knob", 0, 0, 50, 50);
    struct Switch {
        const char* name;
        float duration, from, to;
        Color4B fromColour, toColour;
    };
    // At the settings screen's time scale of 1.5 a flip takes 0.2 s.
    for (const Switch& s : {Switch{"idle_off", 0.1f, 0, 0, off, off}, Switch{"idle_on", 0.1f, 64, 64, on, on},
                            Switch{"turn_on", 0.3f, 0, 64, off, on}, Switch{"turn_off", 0.3f, 64, 0, on, off}}) {
        ve::Animation& a = b.animation(s.name, s.duration);
        // The timeline reference is filled in before the next timeline is requested, and the other
        // designs keep to the same order. Nothing then depends on whether an earlier reference
        // survives a later call.
        ve::BoneTimeline& knob = b.boneKeys(a, "knob");
        // For the two idle rows both keys hold the same offset, so the knob rests at that end for
        // the whole clip.
        knob.translate = {{0, {s.from, 0}}, {s.duration, {s.to, 0}}};
        // Only the flips squash the knob. At half time, 0.15 s of 0.3 s, it is widest and flattest
        // while crossing the centre, and it is back to its true shape when it stops.
        if (s.from != s.to) knob.scale = {{0, {1, 1}}, {s.duration * 0.5f, {1.12f, 0.9f}}, {s.duration, {1, 1}}};
        b.slotKeys(a, "track").color = {{0, s.fromColour}, {s.duration, s.toColour}};
    }
    return b;
}

// ---- beams: rail gun and spark gun ------------------------------------------
// The beam bone aims at "target", which the game moves to the struck point;
// the bullet is released at the event "kill".
void beamBones(SkeletonBuilder& b, float length) {
    // Order matters here: the root precedes its children, and "target" must exist before the aim
    // names it.
    b.bone("root", "");
    // Placed exactly `length` above the root, so in the setup pose the beam points straight up and
    // is not stretched.
    b.bone("target", "root", 0, length);
    b.bone("muzzle", "root");
    b.bone("beam", "root");
    // The stretch is the distance to the target over `length`: for the rail gun's 400, a target
    // 800 points away doubles the beam. The muzzle bone is left out, so its flash stays at the
    // origin unstretched.
    b.aim("beam", "target", length);
}

SkeletonBuilder railGunEffect() {
    SkeletonBuilder b("railGunEffect");
    // The same length must reach the bones, the aim and the beam attachment. If one differs, the
    // drawn beam stops short of the struck point or runs past it.
    const float length = 400;
    b.region("beam", 32, 256, beamPainter({120, 200, 255, 255}));
    b.region("flash", 96, 96, glowPainter({200, 240, 255, 255}, 0.3f));
    b.region("impact_hit", 128, 128, starPainter({255, 120, 40, 255}, 8, 0.45f));
    b.region("impact_miss", 128, 128, starPainter({35, 244, 133, 255}, 6, 0.35f));
    beamBones(b, length);
    b.slot("beam", "beam", "beam", kOpaque, BlendMode::Additive);
    b.slot("muzzle", "muzzle", "flash", kOpaque, BlendMode::Additive);
    b.slot("impact", "target", "impact", kOpaque, BlendMode::Additive);
    // Attachments are centred, so half the length upwards makes the picture start at the bone's
    // origin: 200 - 200 = 0 up to 200 + 200 = 400.
    b.attach("beam", "beam", "beam", 0, length / 2, 36, length);
    b.attach("muzzle", "flash", "flash", 0, 0, 90, 90);
    // Both skins use the attachment name "impact" with different regions. Choosing the skin
    // therefore chooses the picture, and the animation needs no attachment key for it. The default
    // skin has no "impact", so one of the two must be set for it to show.
    b.attach("impact", "impact", "impact_hit", 0, 0, 140, 140, 0, "enemyHit");
    b.attach("impact", "impact", "impact_miss", 0, 0, 140, 140, 0, "enemyMiss");
    b.event("kill");

    ve::Animation& a = b.animation("shot4", 0.55f);
    // The keys change the width alone. The y scale stays 1, because the length belongs to the aim.
    b.boneKeys(a, "beam").scale = {{0, {0.2f, 1}}, {0.06f, {1.4f, 1}}, {0.3f, {1, 1}}, {0.55f, {0, 1}}};
    b.slotKeys(a, "beam").color = {{0, kOpaque}, {0.35f, kOpaque}, {0.55f, kClear}};
    // These keys stop at 0.4 s, when the flash colour has reached zero alpha, so the scale held
    // after that is not seen.
    b.boneKeys(a, "muzzle").scale = {{0, {0.3f, 0.3f}}, {0.08f, {1.3f, 1.3f}}, {0.4f, {0.6f, 0.6f}}};
    b.slotKeys(a, "muzzle").color = {{0, kOpaque}, {0.4f, kClear}};
    b.boneKeys(a, "target").scale = {{0, {0.2f, 0.2f}}, {0.14f, {1.2f, 1.2f}}, {0.55f, {0.8f, 0.8f}}};
    // The impact stays dark until 0.1 s and is full at 0.14 s. The "kill" event at 0.12 s falls in
    // the middle of that rise, so moving either one means moving the other.
    b.slotKeys(a, "impact").color = {{0, kClear}, {0.1f, kClear}, {0.14f, kOpaque}, {0.45f, kOpaque}, {0.55f, kClear}};
    b.eventKey(a, 0.12f, "kill");
    return b;
}

SkeletonBuilder lightning() {
    SkeletonBuilder b("lightning");
    const float length = 300;
    b.region("bolt_a", 64, 256, boltPainter({150, 130, 255, 255}, 0));
    b.region("bolt_b", 64, 256, boltPainter({150, 130, 255, 255}, 1));
    b.region("glow", 48, 256, beamPainter({110, 90, 255, 160}));
    b.region("spark", 96, 96, glowPainter({210, 200, 255, 255}, 0.35f));
    beamBones(b, length);
    b.slot("glow", "beam", "glow", kOpaque, BlendMode::Additive);
    b.slot("bolt", "beam", "bolt_a", kOpaque, BlendMode::Additive);
    b.slot("muzzle", "muzzle", "spark", kOpaque, BlendMode::Additive);
    b.slot("spark", "target", "spark", kOpaque, BlendMode::Additive);
    b.attach("glow", "glow", "glow", 0, length / 2, 70, length);
    // The two bolts share a slot, a place and a size, so swapping them changes the shape of the
    // bolt and nothing else.
    b.attach("bolt", "bolt_a", "bolt_a", 0, length / 2, 60, length);
    b.attach("bolt", "bolt_b", "bolt_b", 0, length / 2, 60, length);
    // The muzzle and the struck point reuse one region at different sizes, 70 and 110 points,
    // which saves a picture on the page.
    b.attach("muzzle", "spark", "spark", 0, 0, 70, 70);
    b.attach("spark", "spark", "spark", 0, 0, 110, 110);
    b.event("kill");

    ve::Animation& a = b.animation("hit_1", 0.5f);
    ve::SlotTimeline& bolt = b.slotKeys(a, "bolt");
    // Swaps the shape every 0.05 s: bolt_a at 0, bolt_b at 0.05, and so on to bolt_b at 0.35. Keys
    // are appended in rising time, and the names must match the attachments of this slot.
    for (int i = 0; i < 8; ++i) bolt.attachment.push_back({i * 0.05f, i % 2 ? "bolt_b" : "bolt_a"});
    bolt.attachment.push_back({0.42f, ""});
    bolt.color = {{0, kOpaque}, {0.3f, kOpaque}, {0.42f, kClear}};
    b.slotKeys(a, "glow").color = {{0, kOpaque}, {0.3f, kOpaque}, {0.5f, kClear}};
    b.boneKeys(a, "target").scale = {{0, {0.4f, 0.4f}}, {0.1f, {1.3f, 1.3f}}, {0.2f, {0.9f, 0.9f}}, {0.3f, {1.2f, 1.2f}},
                                     {0.5f, {0.5f, 0.5f}}};
    b.slotKeys(a, "spark").color = {{0, kOpaque}, {0.35f, kOpaque}, {0.5f, kClear}};
    b.slotKeys(a, "muzzle").color = {{0, kOpaque}, {0.25f, kClear}};
    // Timed to the first swell of the target bone, whose scale peaks at 1.3 at the same 0.1 s.
    b.eventKey(a, 0.1f, "kill");
    return b;
}

// ---- BFG blast ----------------------------------------------------------------
SkeletonBuilder bfg() {
    SkeletonBuilder b("BFG");
    b.region("blast", 192, 192, starPainter({60, 255, 90, 255}, 12, 0.55f));
    b.region("ring", 192, 192, ringPainter({150, 255, 150, 255}, 0.12f));
    b.region("core", 96, 96, glowPainter(kWhite, 0.4f));
    b.bone("root", "");
    // Bone, slot, attachment and region all carry the same name here, so the calls below can use
    // one word for whichever they need.
    for (const char* name : {"blast", "ring", "core"}) b.part(name, "root", name, kOpaque, BlendMode::Additive);
    b.attach("blast", "blast", "blast", 0, 0, 200, 200);
    b.attach("ring", "ring", "ring", 0, 0, 200, 200);
    b.attach("core", "core", "core", 0, 0, 90, 90);
    struct Blast {
        const char* name;
        float duration, ringScale, turn;
        Color4B tint;
    };
    // The fixed key times below run up to 0.3 s, so a new row needs a longer duration than that to
    // keep its keys in order. The ring grows to 200 * 1.6 = 320 points in the first row and 400 in
    // the second.
    for (const Blast& s : {Blast{"hit_1", 0.6f, 1.6f, 90, kOpaque}, Blast{"enemyHit", 0.7f, 2.0f, -120, {170, 255, 120, 255}}}) {
        ve::Animation& a = b.animation(s.name, s.duration);
        b.boneKeys(a, "ring").scale = {{0, {0.3f, 0.3f}}, {s.duration, {s.ringScale, s.ringScale}}};
        b.slotKeys(a, "ring").color = {{0, s.tint}, {s.duration, withAlpha(s.tint, 0)}};
        ve::BoneTimeline& blast = b.boneKeys(a, "blast");
        blast.scale = {{0, {0.5f, 0.5f}}, {0.15f, {1.1f, 1.1f}}, {s.duration, {0.9f, 0.9f}}};
        blast.rotate = {{0, 0}, {s.duration, s.turn}};
        b.slotKeys(a, "blast").color = {{0, s.tint}, {0.2f, s.tint}, {s.duration, withAlpha(s.tint, 0)}};
        // The core ignores the row's tint and stays white, and it is gone by 0.3 s in both
        // animations.
        b.slotKeys(a, "core").color = {{0, kOpaque}, {0.3f, kClear}};
    }
    return b;
}

// ---- the legendary outfit's figure -----------------------------------------
SkeletonBuilder legendaryCharacter() {
    SkeletonBuilder b("legendary_outfits_character");
    b.region("torso", 64, 80, pillPainter({236, 91, 206, 255}, {120, 40, 110, 255}));
    b.region("head", 56, 50, creaturePainter({250, 220, 190, 255}, {40, 20, 40, 255}));
    b.region("halo", 128, 128, glowPainter({255, 210, 90, 200}, 0.1f));
    b.bone("root", "");
    b.part("halo", "root", "halo", kOpaque, BlendMode::Additive, 0, 70);
    // The figure stands on the root: the 80 point torso centred at 40 spans 0 to 80. The head sits
    // 65 above this bone, at 105, and being 50 tall it spans 80 to 130, just touching the torso.
    b.bone("body", "root", 0, 40);
    b.slot("torso", "body", "torso");
    b.part("head", "body", "head", kOpaque, BlendMode::Normal, 0, 65);
    b.attach("halo", "halo", "halo", 0, 0, 150, 150);
    b.attach("torso", "torso", "torso", 0, 0, 64, 80);
    b.attach("head", "head", "head", 0, 0, 56, 50);
    ve::Animation& a = b.animation("idle", 1.2f);
    // The head is a child of this bone and bobs with the torso. The halo hangs on the root and
    // keeps its height.
    b.boneKeys(a, "body").translate = {{0, {0, 0}}, {0.6f, {0, 4}}, {1.2f, {0, 0}}};
    ve::BoneTimeline& halo = b.boneKeys(a, "halo");
    halo.scale = {{0, {1, 1}}, {0.6f, {1.1f, 1.1f}}, {1.2f, {1, 1}}};
    halo.rotate = {{0, 0}, {1.2f, 30}};
    return b;
}

// ---- the outfit put-on --------------------------------------------------------
// "white" flashes a column of light over the figure: the screen shakes at
// "shake" and the new outfit is put on at "change", while the light is full.
SkeletonBuilder outfitsUnlock() {
    SkeletonBuilder b("outfits_unlock");
    b.region("column", 128, 256, beamPainter(kWhite));
    b.region("rays", 256, 256, raysPainter({255, 230, 150, 200}, 12));
    b.region("ring", 160, 64, ringPainter({255, 240, 200, 255}, 0.2f));
    b.bone("root", "");
    b.part("rays", "root", "rays", kOpaque, BlendMode::Additive, 0, 130);
    // Centred at 130 with a height of 260, the column stands with its foot on the root.
    b.part("column", "root", "column", kOpaque, BlendMode::Additive, 0, 130);
    b.part("ring", "root", "ring", kOpaque, BlendMode::Additive, 0, 10);
    b.attach("rays", "rays", "rays", 0, 0, 240, 240);
    b.attach("column", "column", "column", 0, 0, 200, 260);
    b.attach("ring", "ring", "ring", 0, 0, 200, 60);
    b.event("change");
    b.event("shake");
    {
        ve::Animation& a = b.animation("white", 1.2f);
        b.boneKeys(a, "column").scale = {{0, {0.2f, 1}}, {0.3f, {1, 1}}, {1.2f, {1.3f, 1}}};
        b.slotKeys(a, "column").color = {{0, kClear}, {0.3f, kOpaque}, {0.6f, kOpaque}, {1.2f, kClear}};
        b.boneKeys(a, "ring").scale = {{0, {0.2f, 0.2f}}, {0.35f, {1.1f, 1.1f}}, {1.2f, {1.4f, 1.4f}}};
        b.slotKeys(a, "ring").color = {{0, kClear}, {0.3f, kOpaque}, {1.2f, kClear}};
        b.eventKey(a, 0.35f, "shake");
        // The column holds full alpha from 0.3 to 0.6 s, and the change must stay inside that
        // window for the swap to be covered by the light.
        b.eventKey(a, 0.5f, "change");
    }
    {
        // Keys the rays alone, while "white" keys the column and the ring. The two share no bone
        // or slot, so they can play together without overwriting each other.
        ve::Animation& a = b.animation("rotation", 1.2f);
        ve::BoneTimeline& rays = b.boneKeys(a, "rays");
        rays.rotate = {{0, 0}, {1.2f, 180}};
        rays.scale = {{0, {0.6f, 0.6f}}, {1.2f, {1.2f, 1.2f}}};
        b.slotKeys(a, "rays").color = {{0, kClear}, {0.3f, kOpaque}, {0.9f, kOpaque}, {1.2f, kClear}};
    }
    return b;
}

// ---- outfit companions --------------------------------------------------------
struct CompanionLook {
    const char* name;
    // These sizes serve twice: as the region's pixels at picture scale 1 and, in companion(), as
    // the attachment's size in points.
    int bodyWidth, bodyHeight;
    RegionPainter body;
    int wingWidth, wingHeight;
    RegionPainter leftWing, rightWing;
    Rgba aura;
};

// Idle tracks 0-3 key different bones so they play together. "trawel" hides
// the figure and lights the "target" bone, where the game moves the node when
// the animation completes, and ends with the figure shown again (it is held
// on some outfits). "trawel_death" ends with the figure gone.
SkeletonBuilder companion(const CompanionLook& look) {
    SkeletonBuilder b(look.name);
    const float bw = float(look.bodyWidth), bh = float(look.bodyHeight);
    const float ww = float(look.wingWidth), wh = float(look.wingHeight);
    b.region("body", look.bodyWidth, look.bodyHeight, look.body);
    b.region("wing_l", look.wingWidth, look.wingHeight, look.leftWing);
    b.region("wing_r", look.wingWidth, look.wingHeight, look.rightWing);
    b.region("aura", 128, 128, glowPainter(look.aura, 0.15f));
    b.bone("root", "");
    // A child of the root rather than of the body, so the arrival light does not hover with the
    // figure.
    b.bone("target", "root");
    // Alpha is forced to 255, whatever the look holds, so that the fades below start from full.
    const Color4B aura(look.aura.r, look.aura.g, look.aura.b, 255);
    b.part("aura", "root", "aura", aura, BlendMode::Additive);
    // The wings hang on this bone, so they follow the hover, while the aura stays on the root.
    b.bone("body", "root");
    b.part("wing_l", "body", "wing_l", kOpaque, BlendMode::Normal, -bw * 0.35f, bh * 0.1f);
    b.part("wing_r", "body", "wing_r", kOpaque, BlendMode::Normal, bw * 0.35f, bh * 0.1f);
    // Slots draw in the order they are added. The body comes after the wings to cover their inner
    // edges.
    b.slot("body", "body", "body");
    // Starts at zero alpha, so the light stays unseen during the idles, which do not key this
    // slot.
    b.slot("arrival", "target", "arrival", withAlpha(aura, 0), BlendMode::Additive);
    // Covers the body plus both wings, or the height if that is larger, with a 1.3 margin. For the
    // bats: max(40 + 112, 36) * 1.3 = 197.6 points.
    const float auraSize = std::max(bw + 2 * ww, bh) * 1.3f;
    b.attach("aura", "aura", "aura", 0, 0, auraSize, auraSize);
    // Shifted outwards by half its width, so the wing's inner edge lies on its bone and a flap
    // turns about the shoulder rather than the wing's middle. A 56 point wing spans -56 to 0 here
    // and 0 to 56 on the right.
    b.attach("wing_l", "wing_l", "wing_l", -ww * 0.5f, 0, ww, wh);
    b.attach("wing_r", "wing_r", "wing_r", ww * 0.5f, 0, ww, wh);
    b.attach("body", "body", "body", 0, 0, bw, bh);
    b.attach("arrival", "arrival", "aura", 0, 0, auraSize * 0.8f, auraSize * 0.8f);

    {
        ve::Animation& a = b.animation("bats_idle_1", 1.2f);  // hover
        // The lift follows the body's height: 36 * 0.15 = 5.4 points for the bats. The first and
        // last keys match, so the loop has no jump.
        b.boneKeys(a, "body").translate = {{0, {0, 0}}, {0.6f, {0, bh * 0.15f}}, {1.2f, {0, 0}}};
    }
    {
        ve::Animation& a = b.animation("bats_idle_2", 0.3f);  // flap
        // The two wings turn by opposite angles to mirror each other.
        b.boneKeys(a, "wing_l").rotate = {{0, 0}, {0.15f, -25}, {0.3f, 0}};
        b.boneKeys(a, "wing_r").rotate = {{0, 0}, {0.15f, 25}, {0.3f, 0}};
    }
    {
        ve::Animation& a = b.animation("bats_idle_3", 1.0f);  // aura pulse
        b.boneKeys(a, "aura").scale = {{0, {1, 1}}, {0.5f, {1.15f, 1.15f}}, {1.0f, {1, 1}}};
        b.slotKeys(a, "aura").color = {{0, aura}, {0.5f, withAlpha(aura, 150)}, {1.0f, aura}};
    }
    {
        // Uses the same bone as bats_idle_3 but keys rotation where that one keys scale, so they
        // can still run together. A full turn ends where it began, which keeps the loop smooth.
        ve::Animation& a = b.animation("bats_idle_4", 2.0f);  // aura turn
        b.boneKeys(a, "aura").rotate = {{0, 0}, {2.0f, 360}};
    }
    // For these three the slot and its attachment have the same name, which lets the loop below
    // use one string for both.
    const char* figure[] = {"wing_l", "wing_r", "body"};
    for (const char* name : {"trawel", "trawel_death"}) {
        // Compared as a std::string because == on two char pointers would compare addresses, not
        // text.
        const bool returns = std::string(name) == "trawel";
        ve::Animation& a = b.animation(name, 0.8f);
        for (const char* slot : figure) {
            ve::SlotTimeline& t = b.slotKeys(a, slot);
            // Fades out, is hidden by the attachment key, and its colour is back
            // to full for when the attachment returns.
            t.color = {{0, kOpaque}, {0.25f, kClear}, {0.26f, kOpaque}};
            t.attachment = {{0, slot}, {0.25f, ""}};
            // The returning key falls on the last moment of the animation, and it is appended last
            // so the key times keep rising.
            if (returns) t.attachment.push_back({0.8f, slot});
        }
        // The aura fades along with the figure but gets no returning key, so it is at zero alpha
        // at the end of both animations.
        b.slotKeys(a, "aura").color = {{0, aura}, {0.25f, withAlpha(aura, 0)}};
        // Stays dark for the 0.25 s in which the figure fades, is brightest at 0.5 s and is out
        // again at 0.8 s, when "trawel" shows the figure.
        b.slotKeys(a, "arrival").color = {{0, withAlpha(aura, 0)}, {0.25f, withAlpha(aura, 0)}, {0.5f, aura},
                                          {0.8f, withAlpha(aura, 0)}};
        b.boneKeys(a, "target").scale = {{0, {0.3f, 0.3f}}, {0.5f, {1, 1}}, {0.8f, {1.3f, 1.3f}}};
    }
    return b;
}

// The two wing painters differ only in their last argument. The closing colour is used twice, for
// painting the aura region and for tinting its slot.
const CompanionLook kBats{"aura_bats", 40, 36, creaturePainter({60, 30, 80, 255}, {255, 40, 40, 255}),
                          56, 40, wingPainter({80, 40, 110, 255}, false), wingPainter({80, 40, 110, 255}, true),
                          {150, 70, 220, 255}};
const CompanionLook kButterflies{"auraButterFlyes", 16, 40, pillPainter({50, 30, 40, 255}, {30, 20, 30, 255}),
                                 44, 56, petalWingPainter({255, 120, 200, 255}, {120, 230, 255, 255}, false),
                                 petalWingPainter({255, 120, 200, 255}, {120, 230, 255, 255}, true),
                                 {255, 140, 210, 255}};
// Both sides take the same glow, so the left and right differ only in their place and in the
// direction of the flap.
const CompanionLook kSkulls{"aura_skulls", 44, 48, skullPainter({240, 236, 220, 255}, {30, 20, 20, 255}),
                            26, 40, glowPainter({255, 140, 30, 255}, 0.3f), glowPainter({255, 140, 30, 255}, 0.3f),
                            {255, 110, 30, 255}};
const CompanionLook kForce{"auraForce", 48, 48, glowPainter({120, 200, 255, 255}, 0.5f),
                           24, 24, discPainter({200, 240, 255, 255}, {80, 160, 255, 255}),
                           discPainter({200, 240, 255, 255}, {80, 160, 255, 255}), {70, 150, 255, 255}};
const CompanionLook kGeneral{"aura_general", 44, 44, starPainter({255, 215, 90, 255}, 5, 0.5f),
                             22, 22, glowPainter({255, 240, 160, 255}, 0.4f), glowPainter({255, 240, 160, 255}, 0.4f),
                             {255, 200, 70, 255}};

// ---- explosions -------------------------------------------------------------
// Three families (idle1 cannon-like, idle2 grenade, idle3 small blast), each in
// three variants a, b, c that differ in shape and turn.
SkeletonBuilder explosion() {
    SkeletonBuilder b("explosion");
    // One star per variant: fire_1 has 7 points, fire_2 has 9 and fire_3 has 11.
    const int points[] = {7, 9, 11};
    for (int i = 0; i < 3; ++i)
        b.region("fire_" + std::to_string(i + 1), 160, 160, starPainter({255, 150, 40, 255}, points[i], 0.5f));
    b.region("smoke", 160, 160, glowPainter({120, 120, 120, 220}, 0.35f));
    b.region("flash", 96, 96, glowPainter(kWhite, 0.5f));
    b.bone("root", "");
    // The one slot here with normal blending: grey smoke has to cover what lies behind it, and
    // additive blending can only brighten.
    b.part("smoke", "root", "smoke");
    b.part("fire", "root", "fire_1", kOpaque, BlendMode::Additive);
    b.part("flash", "root", "flash", kOpaque, BlendMode::Additive);
    b.attach("smoke", "smoke", "smoke", 0, 0, 170, 170);
    for (int i = 0; i < 3; ++i) {
        // The region, the attachment and the attachment key further down each build this name from
        // a number counted from 1, so the three must change together.
        const std::string name = "fire_" + std::to_string(i + 1);
        b.attach("fire", name, name, 0, 0, 160, 160);
    }
    b.attach("flash", "flash", "flash", 0, 0, 100, 100);
    struct Family {
        const char* name;
        float duration, fireScale;
        Color4B fire;
        uint8_t smoke;
    };
    const char* variants[] = {"a", "b", "c"};
    const float turns[] = {0, 40, -40};
    // The shortest duration is 0.5 s, which leaves room for the fixed key times of 0.12, 0.15 and
    // 0.2 s used below. A shorter family would need those checked.
    for (const Family& f : {Family{"idle1", 0.7f, 1.3f, {255, 255, 255, 255}, 200},
                            Family{"idle2", 0.55f, 1.1f, {255, 230, 200, 255}, 230},
                            Family{"idle3", 0.5f, 1.0f, {255, 170, 150, 255}, 120}}) {
        for (int v = 0; v < 3; ++v) {
            // Gives nine names, from "idle1_a" to "idle3_c".
            ve::Animation& a = b.animation(std::string(f.name) + "_" + variants[v], f.duration);
            ve::BoneTimeline& fire = b.boneKeys(a, "fire");
            fire.scale = {{0, {0.3f, 0.3f}}, {0.12f, {1.1f, 1.1f}}, {f.duration, {f.fireScale, f.fireScale}}};
            // Each variant turns 30 degrees from its own start: 0 to 30, 40 to 70 and -40 to -10.
            fire.rotate = {{0, turns[v]}, {f.duration, turns[v] + 30}};
            ve::SlotTimeline& fireSlot = b.slotKeys(a, "fire");
            // A single key at time 0 picks the variant's star and holds it, replacing the fire_1
            // of the setup pose.
            fireSlot.attachment = {{0, "fire_" + std::to_string(v + 1)}};
            // Full colour lasts for two fifths of the clip, 0.28 s of 0.7 for idle1, and then
            // fades with the family's tint kept.
            fireSlot.color = {{0, f.fire}, {f.duration * 0.4f, f.fire}, {f.duration, withAlpha(f.fire, 0)}};
            b.boneKeys(a, "smoke").scale = {{0, {0.5f, 0.5f}}, {f.duration, {1.5f, 1.5f}}};
            // The family's smoke value is the peak alpha, reached at 0.2 s. It applies on top of
            // the alpha already painted into the region.
            b.slotKeys(a, "smoke").color = {{0, kClear}, {0.2f, withAlpha(kOpaque, f.smoke)}, {f.duration, kClear}};
            b.slotKeys(a, "flash").color = {{0, kOpaque}, {0.15f, kClear}};
        }
    }
    return b;
}

struct PackEntry {
    // Must end in a slash, because the skeleton's name is joined straight onto it to make the file
    // path.
    const char* folder;
    // A plain function pointer, so the companions are wrapped in lambdas that capture nothing and
    // name their look directly. The looks are read when the skeleton is built.
    SkeletonBuilder (*build)();
};

// Every skeleton the game loads, by folder.
const PackEntry kPack[] = {
    {"spine/toggle/", toggle},
    {"spine/railgun/", railGunEffect},
    {"spine/sparkgun/", lightning},
    {"spine/bfg/", bfg},
    {"spine/legendary_char/", legendaryCharacter},
    {"spine/outfit_unlock/", outfitsUnlock},
    {"spine/bats/", [] { return companion(kBats); }},
    {"spine/butterflyes/", [] { return companion(kButterflies); }},
    {"spine/skulls/", [] { return companion(kSkulls); }},
    {"spine/force/", [] { return companion(kForce); }},
    {"spine/general/", [] { return companion(kGeneral); }},
    {"spine/explosion/", explosion},
};

} // namespace

} // namespace velvo_assets

bool writeSkeletonPack(const std::string& outputRoot) {
    bool ok = true;
    // Each skeleton is built, written and dropped in turn. The write stands to the left of &&, so
    // one failure does not stop the remaining entries from being written, yet the result still
    // ends up false.
    for (const velvo_assets::PackEntry& entry : velvo_assets::kPack)
        ok = velvo_assets::writeSkeletonFiles(outputRoot, entry.folder, entry.build()) && ok;
    return ok;
}
