#pragma once
// Skeleton data: the immutable description read from a skeleton file (see
// FORMAT.md beside this file). Many nodes share one loaded object through a
// std::shared_ptr<const SkeletonData>; nothing in it changes after loading.
//
// Skeleton space: points, y up; rotations in degrees, counter-clockwise.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/Renderer.h"

namespace ve {

class SkeletonAtlas;

struct BoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone; -1 for a root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    // Length along the bone's local +y axis; an aiming bone stretches it to
    // reach its aim bone.
    float length = 0;
    // Index of an earlier bone this bone points at each frame (its +y axis
    // turned towards that bone's origin, stretched by the distance / length
    // when length > 0); -1 for none.
    int aim = -1;
    bool operator==(const BoneData&) const = default;
};

struct SlotData {
    std::string name;
    int bone = 0;
    Color4B color;
    std::string attachment;  // setup attachment name; empty for none
    BlendMode blend = BlendMode::Normal;
    bool operator==(const SlotData&) const = default;
};

// A textured rectangle fixed to a slot's bone.
struct RegionAttachment {
    std::string name;    // key inside the slot
    std::string region;  // region name in the atlas
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float width = 0, height = 0;
    Color4B color;
    // Filled when loaded: the rectangle's corners in bone space (bottom-left,
    // bottom-right, top-right, top-left) and the atlas region they show
    // (-1 when the atlas has no such region: nothing is drawn).
    std::array<Vec2, 4> corners{};
    int regionIndex = -1;
    bool operator==(const RegionAttachment&) const = default;
};

struct SkinData {
    std::string name;
    // Indexed by slot: the attachments this skin offers for that slot.
    std::vector<std::vector<RegionAttachment>> slots;
    const RegionAttachment* find(int slot, std::string_view attachment) const;
    bool operator==(const SkinData&) const = default;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool operator==(const EventData&) const = default;
};

struct Vec2Key {
    float time = 0;
    Vec2 value;
    bool operator==(const Vec2Key&) const = default;
};
struct FloatKey {
    float time = 0;
    float value = 0;
    bool operator==(const FloatKey&) const = default;
};
struct AttachmentKey {
    float time = 0;
    std::string attachment;  // empty hides the slot's attachment
    bool operator==(const AttachmentKey&) const = default;
};
struct ColorKey {
    float time = 0;
    Color4B color;
    bool operator==(const ColorKey&) const = default;
};
struct EventKey {
    float time = 0;
    int event = 0;  // index into SkeletonData::events
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool operator==(const EventKey&) const = default;
};

// Key values are relative to the bone's pose: translate adds, rotate adds
// degrees, scale multiplies. Keys are in time order; values between keys are
// interpolated linearly, held before the first and after the last key.
struct BoneTimeline {
    int bone = 0;
    std::vector<Vec2Key> translate;
    std::vector<FloatKey> rotate;
    std::vector<Vec2Key> scale;
    bool operator==(const BoneTimeline&) const = default;
};

// Attachment keys switch at their time; colour keys replace the slot colour
// and interpolate linearly.
struct SlotTimeline {
    int slot = 0;
    std::vector<AttachmentKey> attachment;
    std::vector<ColorKey> color;
    bool operator==(const SlotTimeline&) const = default;
};

struct Animation {
    std::string name;
    float duration = 0;  // seconds; never shorter than its last key
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
    std::vector<EventKey> events;  // in time order
    bool operator==(const Animation&) const = default;
};

struct SkeletonData {
    std::string name;
    std::vector<BoneData> bones;  // parents before children
    std::vector<SlotData> slots;  // in draw order
    std::vector<SkinData> skins;  // skins[0] is the default skin, named "default"
    std::vector<EventData> events;
    std::vector<Animation> animations;
    // The atlas the attachments' regions were resolved against; null when
    // loaded without one (nothing is drawn).
    std::shared_ptr<const SkeletonAtlas> atlas;

    // Indices by name; -1 when absent.
    int findBone(std::string_view name) const;
    int findSlot(std::string_view name) const;
    int findSkin(std::string_view name) const;
    int findEvent(std::string_view name) const;
    const Animation* findAnimation(std::string_view name) const;

    bool operator==(const SkeletonData&) const = default;
};

// Checks every index, order and number of freshly read data, scales its
// lengths and positions by `scale`, computes the attachments' corners and
// resolves their regions in `atlas` (may be null). Returns an empty string when
// the data is sound, else the first problem found (the readers log it).
std::string finishSkeletonData(SkeletonData& data, float scale, std::shared_ptr<const SkeletonAtlas> atlas);

} // namespace ve
