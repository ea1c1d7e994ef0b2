/*
 * Turns freshly parsed skeleton data into a form ready for drawing, and looks up its parts by
 * name. finishSkeletonData drives the work: it validates the whole structure, then scales lengths
 * and positions, then derives attachment corners and atlas region indices. The order matters,
 * because the later steps do not check the data again and the corners are built from the scaled
 * sizes. Problems travel back as text, with an empty string for success; after a failure the data
 * may already be partly changed, so it is only fit to be dropped.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonAtlas.h"

namespace ve {

namespace {

template <class T>
int indexByName(const std::vector<T>& items, std::string_view name) {
    // The first match wins. While a reader is still filling the list, the search sees just the
    // items added so far.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return static_cast<int>(i);
    return -1;
}

bool finite(float v) { return std::isfinite(v); }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

template <class T>
bool uniqueNames(const std::vector<T>& items) {
    // The views point into the items' own strings, so the list must stay unchanged while the set
    // is alive. An empty list passes.
    std::set<std::string_view> seen;
    for (const T& item : items)
        if (item.name.empty() || !seen.insert(item.name).second) return false;
    return true;
}

// Keys must be finite, non-negative and in time order; the animation lasts at
// least until its last key.
template <class Key, class ValueCheck>
bool checkKeys(const std::vector<Key>& keys, float& duration, ValueCheck valueOk) {
    float previous = 0;
    for (const Key& key : keys) {
        // The finite test is needed because a NaN time would pass the order comparison. Starting
        // from 0 rejects a negative first key. Equal times are accepted: 0, 0.5, 0.5 passes, while
        // 0.5, 0.2 fails.
        if (!finite(key.time) || key.time < previous || !valueOk(key)) return false;
        previous = key.time;
    }
    if (!keys.empty()) duration = std::max(duration, keys.back().time);
    return true;
}

std::string checkAnimation(const SkeletonData& data, Animation& animation) {
    const std::string where = "animation \"" + animation.name + "\": ";
    if (!finite(animation.duration) || animation.duration < 0) return where + "bad duration";
    // A reference into the animation, so the checkKeys calls below lengthen it in place: a stated
    // duration of 1 with a last rotate key at 1.5 becomes 1.5, and an omitted duration grows from
    // 0.
    float& duration = animation.duration;
    auto vec2Ok = [](const Vec2Key& k) { return finite(k.value); };
    auto floatOk = [](const FloatKey& k) { return finite(k.value); };
    for (const BoneTimeline& timeline : animation.bones) {
        if (timeline.bone < 0 || timeline.bone >= static_cast<int>(data.bones.size()))
            return where + "timeline of a missing bone";
        if (!checkKeys(timeline.translate, duration, vec2Ok) || !checkKeys(timeline.rotate, duration, floatOk) ||
            !checkKeys(timeline.scale, duration, vec2Ok))
            return where + "bad bone keys";
    }
    for (const SlotTimeline& timeline : animation.slots) {
        if (timeline.slot < 0 || timeline.slot >= static_cast<int>(data.slots.size()))
            return where + "timeline of a missing slot";
        if (!checkKeys(timeline.attachment, duration, [](const AttachmentKey&) { return true; }) ||
            !checkKeys(timeline.color, duration, [](const ColorKey&) { return true; }))
            return where + "bad slot keys";
    }
    const int eventCount = static_cast<int>(data.events.size());
    if (!checkKeys(animation.events, duration, [&](const EventKey& k) {
            return k.event >= 0 && k.event < eventCount && finite(k.floatValue);
        }))
        return where + "bad event keys";
    return {};
}

std::string checkStructure(SkeletonData& data) {
    if (!uniqueNames(data.bones)) return "missing or repeated bone name";
    for (std::size_t i = 0; i < data.bones.size(); ++i) {
        const BoneData& bone = data.bones[i];
        const int self = static_cast<int>(i);
        // Demanding a smaller index rules out cycles and self-parenting, and leaves -1 as the only
        // choice for bone 0.
        if (bone.parent < -1 || bone.parent >= self) return "bone \"" + bone.name + "\": parent must come earlier";
        if (bone.aim < -1 || bone.aim >= self)
            return "bone \"" + bone.name + "\": aim bone must come earlier";
        if (!finite(bone.x) || !finite(bone.y) || !finite(bone.rotation) || !finite(bone.scaleX) ||
            !finite(bone.scaleY) || !finite(bone.length) || bone.length < 0)
            return "bone \"" + bone.name + "\": bad number";
    }
    if (!uniqueNames(data.slots)) return "missing or repeated slot name";
    for (const SlotData& slot : data.slots)
        if (slot.bone < 0 || slot.bone >= static_cast<int>(data.bones.size()))
            return "slot \"" + slot.name + "\": missing bone";
    // Data without skins gets an empty default skin, so skins[0] exists from here on.
    if (data.skins.empty()) data.skins.push_back(SkinData{"default", {}});
    if (data.skins[0].name != "default") return "the first skin must be \"default\"";
    if (!uniqueNames(data.skins)) return "missing or repeated skin name";
    for (SkinData& skin : data.skins) {
        if (skin.slots.size() > data.slots.size()) return "skin \"" + skin.name + "\": more slots than the skeleton";
        // Pads a short skin with empty lists, so that it has one entry per skeleton slot. Longer
        // skins are refused above because resize would silently cut off their attachments.
        skin.slots.resize(data.slots.size());
        for (const auto& attachments : skin.slots) {
            if (!uniqueNames(attachments)) return "skin \"" + skin.name + "\": missing or repeated attachment name";
            for (const RegionAttachment& a : attachments)
                if (!finite(a.x) || !finite(a.y) || !finite(a.rotation) || !finite(a.scaleX) || !finite(a.scaleY) ||
                    !finite(a.width) || !finite(a.height) || a.width < 0 || a.height < 0)
                    return "attachment \"" + a.name + "\": bad number";
        }
    }
    if (!uniqueNames(data.events)) return "missing or repeated event name";
    for (const EventData& event : data.events)
        if (!finite(event.floatValue)) return "event \"" + event.name + "\": bad number";
    if (!uniqueNames(data.animations)) return "missing or repeated animation name";
    // Animations come last because their timelines are checked against the bone, slot and event
    // lists.
    for (Animation& animation : data.animations)
        if (std::string problem = checkAnimation(data, animation); !problem.empty()) return problem;
    return {};
}

// Angles and scale factors do not depend on size, so they stay as read. Translate keys are added
// to bone positions and so must grow with them.
void applyScale(SkeletonData& data, float scale) {
    if (scale == 1.0f) return;
    for (BoneData& bone : data.bones) {
        bone.x *= scale;
        bone.y *= scale;
        bone.length *= scale;
    }
    for (SkinData& skin : data.skins)
        for (auto& attachments : skin.slots)
            for (RegionAttachment& a : attachments) {
                a.x *= scale;
                a.y *= scale;
                a.width *= scale;
                a.height *= scale;
            }
    for (Animation& animation : data.animations)
        for (BoneTimeline& timeline : animation.bones)
            for (Vec2Key& key : timeline.translate) key.value *= scale;
}

void computeCorners(RegionAttachment& a) {
    // Scale acts about the rectangle's centre, before rotation and offset. Width 10, height 4,
    // scaleX 2, no rotation and offset (3, 1) give hw = 10 and hh = 2, so the corners run (-7,
    // -1), (13, -1), (13, 3), (-7, 3).
    const float hw = a.width * 0.5f * a.scaleX, hh = a.height * 0.5f * a.scaleY;
    const float radians = degToRad(a.rotation);
    const Vec2 offset(a.x, a.y);
    const Vec2 local[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (int i = 0; i < 4; ++i) a.corners[i] = local[i].rotated(radians) + offset;
}

} // namespace

// Searches this skin alone, without falling back to the default skin. Checked data has no empty
// attachment names, so an empty name, meaning no attachment, yields null.
const RegionAttachment* SkinData::find(int slot, std::string_view attachment) const {
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return nullptr;
    for (const RegionAttachment& a : slots[slot])
        if (a.name == attachment) return &a;
    return nullptr;
}

int SkeletonData::findBone(std::string_view name) const { return indexByName(bones, name); }
int SkeletonData::findSlot(std::string_view name) const { return indexByName(slots, name); }
int SkeletonData::findSkin(std::string_view name) const { return indexByName(skins, name); }
int SkeletonData::findEvent(std::string_view name) const { return indexByName(events, name); }
const Animation* SkeletonData::findAnimation(std::string_view name) const {
    const int i = indexByName(animations, name);
    // The pointer leads into the animations vector and is valid only as long as that vector is
    // unchanged.
    return i < 0 ? nullptr : &animations[i];
}

std::string finishSkeletonData(SkeletonData& data, float scale, std::shared_ptr<const SkeletonAtlas> atlas) {
    if (!finite(scale) || scale <= 0) return "bad scale";
    if (std::string problem = checkStructure(data); !problem.empty()) return problem;
    applyScale(data, scale);
    int unresolved = 0;
    // Points at a string inside data, which is fine because the skins no longer grow at this
    // stage.
    const std::string* firstUnresolved = nullptr;
    for (SkinData& skin : data.skins)
        for (auto& attachments : skin.slots)
            for (RegionAttachment& a : attachments) {
                computeCorners(a);
                a.regionIndex = atlas ? atlas->findRegion(a.region) : -1;
                // The count rises only when an atlas was given, so loading without one logs
                // nothing. A missing region is reported but is not an error.
                if (atlas && a.regionIndex < 0 && unresolved++ == 0) firstUnresolved = &a.region;
            }
    if (unresolved > 0)
        log("skeleton \"%s\": %d attachment(s) have no region in the atlas (first: \"%s\"); they are not drawn",
            data.name.c_str(), unresolved, firstUnresolved->c_str());
    data.atlas = std::move(atlas);
    return {};
}

} // namespace ve
