#pragma once
// One posable instance of shared skeleton data: bones, slots and the skin.
//
// Every bone and slot has a base pose (the setup pose until code changes it,
// e.g. a "target" bone moved to where a beam should end) and an applied pose:
// each frame the applied pose is reset to the base pose and the playing
// animations are applied on top, so clearing the animations returns to the
// base pose and code's changes survive them.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"
#include "engine/skeleton/SkeletonData.h"

namespace ve {

class Skeleton;

struct BonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

class SkeletonBone {
public:
    const std::string& getName() const { return data_->name; }
    const BoneData& getData() const { return *data_; }
    SkeletonBone* getParent() const { return parent_; }

    // ---- base pose, in the parent bone's space (points, degrees ccw) ----
    float getX() const { return base_.x; }
    float getY() const { return base_.y; }
    void setX(float x) { base_.x = x; }
    void setY(float y) { base_.y = y; }
    void setPosition(Vec2 p) { base_.x = p.x, base_.y = p.y; }
    float getRotation() const { return base_.rotation; }
    void setRotation(float degrees) { base_.rotation = degrees; }
    float getScaleX() const { return base_.scaleX; }
    float getScaleY() const { return base_.scaleY; }
    void setScale(float sx, float sy) { base_.scaleX = sx, base_.scaleY = sy; }
    // Sets the base position so that the bone's origin lies at `skeletonPoint`
    // (skeleton space), through the parent's last world transform.
    void setSkeletonPosition(Vec2 skeletonPoint);

    // ---- after Skeleton::updateWorldTransform ----
    // Bone space to skeleton space.
    const AffineTransform& getWorldTransform() const { return world_; }
    Vec2 getWorldPosition() const { return {world_.tx, world_.ty}; }
    Vec2 localToWorld(Vec2 local) const { return world_.apply(local); }
    Vec2 worldToLocal(Vec2 skeletonPoint) const { return world_.inverse().apply(skeletonPoint); }
    const BonePose& getAppliedPose() const { return applied_; }

private:
    friend class Skeleton;
    const BoneData* data_ = nullptr;
    SkeletonBone* parent_ = nullptr;
    SkeletonBone* aim_ = nullptr;
    BonePose base_, applied_;
    AffineTransform world_;
};

struct SkeletonSlot {
    const SlotData* data = nullptr;
    SkeletonBone* bone = nullptr;
    std::string_view baseAttachment;  // name; empty for none
    Color4B baseColor;
    const RegionAttachment* attachment = nullptr;  // applied
    Color4B color;                                 // applied
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& getData() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& getDataPtr() const { return data_; }

    // Base and applied poses back to the setup pose.
    void setToSetupPose();
    // Applied pose := base pose (the first step of applying animations).
    void resetAppliedPose();
    // Applies `animation` at `time` (seconds) on top of the applied pose: for
    // what it keys, the value becomes base pose + key (rotation, translation),
    // base scale × key scale, or the key's attachment / colour, overriding
    // whatever an earlier call set.
    void applyAnimation(const Animation& animation, float time);
    // Skeleton space transforms of every bone from the applied pose.
    void updateWorldTransform();

    // Null name or "default" selects the default skin only; an unknown name
    // keeps the current skin and returns false.
    bool setSkin(std::string_view name);
    int getSkinIndex() const { return skin_; }
    // The attachment of `slot` named `name`: current skin first, then default.
    const RegionAttachment* resolveAttachment(int slot, std::string_view name) const;

    SkeletonBone* findBone(std::string_view name);
    std::vector<SkeletonBone>& getBones() { return bones_; }
    std::vector<SkeletonSlot>& getSlots() { return slots_; }
    const std::vector<SkeletonSlot>& getSlots() const { return slots_; }

    // The 4 corners (skeleton space) of the slot's applied attachment; false
    // when it has none.
    bool attachmentCorners(const SkeletonSlot& slot, Vec2 out[4]) const;
    // Axis-aligned hull of every shown attachment (skeleton space); a zero
    // rectangle at the origin when nothing is shown.
    Rect getBounds() const;

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<SkeletonBone> bones_;
    std::vector<SkeletonSlot> slots_;
    int skin_ = 0;
};

} // namespace ve
