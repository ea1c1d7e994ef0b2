/*
 * Poses a skeleton and reports where its pictures end up. A frame runs in a fixed order:
 * resetAppliedPose, applyAnimation for each playing animation, then updateWorldTransform, after
 * which attachmentCorners and getBounds read the new matrices. Animations read the base pose and
 * write the applied pose, from which the matrices are built. Attachments are looked up by name
 * through the current skin, so a skin change resolves the shown ones again.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace ve {

namespace {

// Scales first, then rotates, then moves. The first pair is the scaled x axis, the second the
// scaled y axis: 90 degrees with scaleX 2 makes the first pair about (0, 2).
AffineTransform localTransform(const BonePose& p) {
    const float radians = degToRad(p.rotation);
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * p.scaleX, s * p.scaleX, -s * p.scaleY, c * p.scaleY, p.x, p.y};
}

BonePose setupPose(const BoneData& d) { return {d.x, d.y, d.rotation, d.scaleX, d.scaleY}; }

// The key in force at `time` and the next one with the blend factor between
// them; held before the first and after the last key. Keys are not empty.
template <class Key>
std::pair<const Key*, const Key*> keysAt(const std::vector<Key>& keys, float time, float& blend) {
    blend = 0;
    // Finds the first key strictly later than `time`, so a key acts from its own time on and the
    // last of several equal times counts. The keys must be sorted. With keys at 1 and 3, time 2.5
    // gives blend 1.5 / 2 = 0.75.
    auto after = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    if (after == keys.begin()) return {&keys.front(), &keys.front()};
    if (after == keys.end()) return {&keys.back(), &keys.back()};
    const Key& k0 = *(after - 1);
    const Key& k1 = *after;
    blend = (time - k0.time) / (k1.time - k0.time);  // k1.time > time >= k0.time
    return {&k0, &k1};
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }
Vec2 lerp(Vec2 a, Vec2 b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
// Rounds to the nearest step: 10 to 13 at 0.5 is 11.5 and gives 12. A blend outside 0..1 could
// leave the byte range.
uint8_t lerp(uint8_t a, uint8_t b, float t) { return static_cast<uint8_t>(std::lround(lerp(float(a), float(b), t))); }
Color4B lerp(Color4B a, Color4B b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

template <class Key>
auto valueAt(const std::vector<Key>& keys, float time) {
    float blend;
    auto [k0, k1] = keysAt(keys, time, blend);
    // The key's value type picks the lerp overload. Angles blend as plain numbers, so 350 to 10
    // degrees turns back through 180 instead of crossing 360.
    return lerp(k0->value, k1->value, blend);
}

} // namespace

void SkeletonBone::setSkeletonPosition(Vec2 skeletonPoint) {
    // Only the base pose changes, so the move shows after the next resetAppliedPose and
    // updateWorldTransform.
    setPosition(parent_ ? parent_->worldToLocal(skeletonPoint) : skeletonPoint);
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    // Sized before any address is taken: parent_, aim_ and each slot's bone point into this vector
    // and would dangle if it were resized later.
    bones_.resize(data_->bones.size());
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        const BoneData& d = data_->bones[i];
        bones_[i].data_ = &d;
        bones_[i].parent_ = d.parent >= 0 ? &bones_[d.parent] : nullptr;
        bones_[i].aim_ = d.aim >= 0 ? &bones_[d.aim] : nullptr;
    }
    slots_.resize(data_->slots.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].data = &data_->slots[i];
        slots_[i].bone = &bones_[data_->slots[i].bone];
    }
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    for (SkeletonBone& bone : bones_) bone.base_ = setupPose(*bone.data_);
    for (SkeletonSlot& slot : slots_) {
        slot.baseAttachment = slot.data->attachment;
        slot.baseColor = slot.data->color;
    }
    resetAppliedPose();
}

void Skeleton::resetAppliedPose() {
    for (SkeletonBone& bone : bones_) bone.applied_ = bone.base_;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        SkeletonSlot& slot = slots_[i];
        slot.attachment = resolveAttachment(static_cast<int>(i), slot.baseAttachment);
        slot.color = slot.baseColor;
    }
}

void Skeleton::applyAnimation(const Animation& animation, float time) {
    for (const BoneTimeline& timeline : animation.bones) {
        SkeletonBone& bone = bones_[timeline.bone];
        if (!timeline.translate.empty()) {
            const Vec2 offset = valueAt(timeline.translate, time);
            // Starts from the base, not the applied value, so two animations keying the same bone
            // do not add up: base x 10 with offset 5 gives 15 whatever ran before.
            bone.applied_.x = bone.base_.x + offset.x;
            bone.applied_.y = bone.base_.y + offset.y;
        }
        if (!timeline.rotate.empty()) bone.applied_.rotation = bone.base_.rotation + valueAt(timeline.rotate, time);
        if (!timeline.scale.empty()) {
            const Vec2 factor = valueAt(timeline.scale, time);
            bone.applied_.scaleX = bone.base_.scaleX * factor.x;
            bone.applied_.scaleY = bone.base_.scaleY * factor.y;
        }
    }
    for (const SlotTimeline& timeline : animation.slots) {
        SkeletonSlot& slot = slots_[timeline.slot];
        if (!timeline.attachment.empty()) {
            float unused;
            // Names cannot be blended, so the earlier key holds until the next one is reached. A
            // key with an empty name hides the slot.
            slot.attachment = resolveAttachment(timeline.slot, keysAt(timeline.attachment, time, unused).first->attachment);
        }
        if (!timeline.color.empty()) {
            float blend;
            auto [k0, k1] = keysAt(timeline.color, time, blend);
            slot.color = lerp(k0->color, k1->color, blend);
        }
    }
}

void Skeleton::updateWorldTransform() {
    // Parents (and aim bones) come before the bones that depend on them.
    for (SkeletonBone& bone : bones_) {
        if (bone.aim_) {
            const Vec2 aimPoint = bone.parent_ ? bone.parent_->worldToLocal(bone.aim_->getWorldPosition())
                                               : bone.aim_->getWorldPosition();
            const Vec2 toAim = aimPoint - Vec2(bone.applied_.x, bone.applied_.y);
            const float distance = toAim.length();
            if (distance > 0) {
                // The bone points along its own y axis, hence the 90 degrees: a target straight up
                // in parent space gives atan2 90 and rotation 0. With length 5 and distance 10,
                // scaleY becomes 2 so that the bone reaches the target. At distance 0 there is no
                // direction, and the pose is kept.
                bone.applied_.rotation = radToDeg(std::atan2(toAim.y, toAim.x)) - 90.0f;
                if (bone.data_->length > 0) bone.applied_.scaleY = distance / bone.data_->length;
            }
        }
        const AffineTransform local = localTransform(bone.applied_);
        bone.world_ = bone.parent_ ? bone.parent_->world_ * local : local;
    }
}

bool Skeleton::setSkin(std::string_view name) {
    const int index = name.empty() ? 0 : data_->findSkin(name);
    if (index < 0) return false;
    if (index == skin_) return true;
    skin_ = index;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        SkeletonSlot& slot = slots_[i];
        // Looks the shown name up again under the new skin. A slot showing nothing stays empty
        // until the next resetAppliedPose or attachment key.
        if (slot.attachment) slot.attachment = resolveAttachment(static_cast<int>(i), slot.attachment->name);
    }
    return true;
}

const RegionAttachment* Skeleton::resolveAttachment(int slot, std::string_view name) const {
    if (name.empty()) return nullptr;
    // Skin 0 is the default and the fallback for the others, so the data must hold it before a
    // non-empty name is resolved.
    if (skin_ > 0)
        if (const RegionAttachment* a = data_->skins[skin_].find(slot, name)) return a;
    return data_->skins[0].find(slot, name);
}

SkeletonBone* Skeleton::findBone(std::string_view name) {
    const int index = data_->findBone(name);
    return index < 0 ? nullptr : &bones_[index];
}

bool Skeleton::attachmentCorners(const SkeletonSlot& slot, Vec2 out[4]) const {
    if (!slot.attachment) return false;
    const AffineTransform& world = slot.bone->getWorldTransform();
    for (int i = 0; i < 4; ++i) out[i] = world.apply(slot.attachment->corners[i]);
    return true;
}

Rect Skeleton::getBounds() const {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    Vec2 corners[4];
    for (const SkeletonSlot& slot : slots_) {
        if (!attachmentCorners(slot, corners)) continue;
        for (const Vec2& p : corners) {
            if (!any) {
                // The first corner seeds the limits. Starting from 0 would pull the box to the
                // origin: corners from 10 to 20 would span 0 to 20.
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace ve
