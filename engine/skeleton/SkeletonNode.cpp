/*
 * Drives a skeleton from the scene graph: each update advances the animation state, poses the
 * skeleton from it and only then tells the listeners what happened on the tracks. The notices
 * gathered while stepping wait in a member list until the pose is done. Drawing walks the slots in
 * order and merges neighbours that share a texture and blend mode into one triangle batch. The
 * skeleton and state exist only after a successful init, and nearly every other method
 * dereferences them unchecked.
 */
#include "engine/skeleton/SkeletonNode.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/SkeletonAtlas.h"

namespace ve {

namespace {

// Product of two channels as fractions of 255; adding 127 rounds to nearest, so 255 leaves the
// other value unchanged and 128 with 128 gives 16511 / 255 = 64.
uint8_t multiply(uint8_t a, uint8_t b) { return static_cast<uint8_t>((unsigned(a) * b + 127) / 255); }

// A multiple of four, so whole quads fill it exactly and the highest index is 65531.
constexpr std::size_t kMaxBatchVertices = 65532;  // indices are 16-bit

} // namespace

SkeletonNode* SkeletonNode::createWithData(SkeletonDataPtr data) {
    if (!data) return nullptr;
    auto* node = new SkeletonNode();
    if (!node->init(std::move(data))) {
        // Drops the reference held since construction, which destroys the half-made node;
        // autorelease is reached only on success.
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& skeletonPath, const std::string& atlasPath, float scale) {
    return createWithData(loadSkeletonData(skeletonPath, atlasPath, scale));
}

bool SkeletonNode::init(SkeletonDataPtr data) {
    if (!data || !Node::init()) return false;
    skeleton_ = std::make_unique<Skeleton>(std::move(data));
    // The data was moved into the skeleton one line up, so the state takes it from there; the two
    // lines cannot trade places.
    state_ = std::make_unique<AnimationState>(skeleton_->getData());
    scheduleUpdate();
    return true;
}

bool SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    return state_->setAnimation(track, name, loop);
}

bool SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    return state_->addAnimation(track, name, loop, delay);
}

void SkeletonNode::clearTrack(int track) { state_->clearTrack(track); }
void SkeletonNode::clearTracks() { state_->clearTracks(); }

std::string SkeletonNode::getCurrentAnimation(int track) const {
    const Animation* animation = state_->getCurrent(track);
    return animation ? animation->name : std::string();
}

void SkeletonNode::setTimeScale(float scale) {
    // The finite test is needed for NaN, which would pass the comparison with zero. A refused
    // value leaves the previous scale in force.
    if (!std::isfinite(scale) || scale < 0) {
        log("skeleton \"%s\": time scale %f ignored", skeleton_->getData().name.c_str(), scale);
        return;
    }
    timeScale_ = scale;
}

bool SkeletonNode::setSkin(const std::string& name) {
    if (skeleton_->setSkin(name)) return true;
    log("skeleton \"%s\": no skin \"%s\"", skeleton_->getData().name.c_str(), name.c_str());
    return false;
}

SkeletonBone* SkeletonNode::findBone(const std::string& name) { return skeleton_->findBone(name); }

void SkeletonNode::updateWorldTransform() {
    // The animations write the bones' local pose first, since the world transforms are computed
    // from it.
    state_->apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

Rect SkeletonNode::getBoundingBox() const { return getNodeToParentTransform().apply(skeleton_->getBounds()); }

void SkeletonNode::update(float dt) {
    state_->update(dt * timeScale_, notices_);
    updateWorldTransform();
    if (!notices_.empty()) dispatch();
}

void SkeletonNode::dispatch() {
    // A listener may remove this node or step it again; keep it alive and
    // work on a list of our own.
    RefPtr<SkeletonNode> keepAlive(this);
    std::vector<AnimationState::Notice> pending;
    // Swapping leaves the member list empty, so a listener that calls update() fills that one and
    // cannot disturb the loop below.
    pending.swap(notices_);
    for (const AnimationState::Notice& notice : pending) {
        // Compared just before each call, so a track changed by an earlier listener in this same
        // loop loses its remaining notices.
        if (state_->getTrackVersion(notice.track) != notice.trackVersion) continue;
        if (notice.kind == AnimationState::Notice::Kind::Event) {
            if (eventListener_) eventListener_(notice.track, state_->describe(*notice.event));
        } else if (completeListener_) {
            completeListener_(notice.track, notice.animation->name, notice.loopCount);
        }
    }
    // Swapped back only if nothing was added meanwhile, as the swap would throw those notices
    // away.
    if (notices_.empty()) {
        pending.clear();
        notices_.swap(pending);  // keep the capacity for the next frame
    }
}

void SkeletonNode::flush(Renderer& renderer, Texture2D* texture, BlendMode blend) {
    // The first batch change in draw() arrives here with a null texture and no vertices; this test
    // keeps it from reaching the renderer.
    if (!vertices_.empty())
        renderer.drawTriangles(texture, vertices_.data(), vertices_.size(), indices_.data(), indices_.size(), blend);
    vertices_.clear();
    indices_.clear();
}

void SkeletonNode::draw(Renderer& renderer, const AffineTransform& transform) {
    const SkeletonData& data = skeleton_->getData();
    if (!data.atlas) return;
    const Color3B tint = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    Texture2D* batchTexture = nullptr;
    BlendMode batchBlend = BlendMode::Normal;
    Vec2 corners[4];
    for (const SkeletonSlot& slot : skeleton_->getSlots()) {
        const RegionAttachment* attachment = slot.attachment;
        if (!attachment || attachment->regionIndex < 0) continue;
        // Node tint, slot and attachment colours multiply per channel, and opacity enters alpha
        // alone: opacity 128, slot alpha 128 and attachment alpha 255 give 64.
        const Color4B c(multiply(multiply(tint.r, slot.color.r), attachment->color.r),
                        multiply(multiply(tint.g, slot.color.g), attachment->color.g),
                        multiply(multiply(tint.b, slot.color.b), attachment->color.b),
                        multiply(multiply(opacity, slot.color.a), attachment->color.a));
        // Skipped before the batch test, so an invisible slot does not split a batch.
        if (c.a == 0) continue;
        const SkeletonAtlas::Region& region = data.atlas->getRegions()[attachment->regionIndex];
        Texture2D* texture = data.atlas->getTexture(region);
        if (!texture) continue;
        const BlendMode blend = slot.data->blend;
        // Room for the whole quad is checked up front: at 65528 vertices it still fits, at 65532
        // the batch is flushed first. Only consecutive slots merge, which keeps the drawing order.
        if (texture != batchTexture || blend != batchBlend || vertices_.size() + 4 > kMaxBatchVertices) {
            flush(renderer, batchTexture, batchBlend);
            batchTexture = texture;
            batchBlend = blend;
        }
        skeleton_->attachmentCorners(slot, corners);
        const Vec2 uv[4] = {{region.u0, region.v1}, {region.u1, region.v1}, {region.u1, region.v0}, {region.u0, region.v0}};
        const auto first = static_cast<uint16_t>(vertices_.size());
        for (int i = 0; i < 4; ++i) vertices_.push_back(Vertex{transform.apply(corners[i]), c, uv[i]});
        // Two triangles share the diagonal between corners 0 and 2; with first = 4 the indices are
        // 4, 5, 6, 6, 7, 4.
        for (uint16_t i : {0, 1, 2, 2, 3, 0}) indices_.push_back(static_cast<uint16_t>(first + i));
    }
    // The loop flushes only when a batch changes, so the last one is still pending here.
    flush(renderer, batchTexture, batchBlend);
}

} // namespace ve
