#pragma once
// A scene-graph node that poses, animates and draws a skeleton. The skeleton
// data is shared (many nodes from one cached object; the node keeps it alive
// but does not own it exclusively). The node advances in update(dt), scheduled
// on creation, so time comes only from Director::step.
//
// Listeners run inside update(), after the new pose has been applied, in the
// order things happened. They may set or clear tracks, queue the node for
// removal or remove it: a notice of a track that a listener has set or cleared
// since is dropped, and the node stays alive until update() returns.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonIO.h"

namespace ve {

class SkeletonNode : public Node {
public:
    // (track, animation name, loop count: 1 for a once-played animation, n at
    // the end of the n-th loop)
    using CompleteListener = std::function<void(int track, const std::string& animation, int loopCount)>;
    using EventListener = std::function<void(int track, const SkeletonEvent& event)>;

    // Null data gives no node.
    static SkeletonNode* createWithData(SkeletonDataPtr data);
    // Loads the data (see loadSkeletonData); null when it cannot be read.
    static SkeletonNode* createWithFile(const std::string& skeletonPath, const std::string& atlasPath,
                                        float scale = 1.0f);
    bool init(SkeletonDataPtr data);

    const SkeletonDataPtr& getSkeletonData() const { return skeleton_->getDataPtr(); }
    Skeleton& getSkeleton() { return *skeleton_; }

    // ---- tracks (see AnimationState for the timing rules) ----
    // False and one log line for an unknown animation; the track is unchanged.
    bool setAnimation(int track, const std::string& name, bool loop);
    bool addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    void clearTrack(int track);
    void clearTracks();
    // Name of the animation on `track`; empty when none.
    std::string getCurrentAnimation(int track) const;

    // Multiplies dt for this node's animations (1 by default; 0 freezes).
    void setTimeScale(float scale);
    float getTimeScale() const { return timeScale_; }

    void setCompleteListener(CompleteListener listener) { completeListener_ = std::move(listener); }
    void setEventListener(EventListener listener) { eventListener_ = std::move(listener); }

    // False (and one log line) for an unknown skin; "" is the default skin.
    bool setSkin(const std::string& name);

    // A bone to read or move (its base pose); null when absent. The pointer
    // lives as long as the node.
    SkeletonBone* findBone(const std::string& name);
    // Re-applies the animations at their present times on top of the base
    // pose and recomputes the bones' transforms; call after moving a bone to
    // see the change before the next update.
    void updateWorldTransform();

    // Hull of the shown attachments in the parent's space (the node's
    // transform applied); on an unscaled, unrotated node its size is the
    // skeleton's own size.
    Rect getBoundingBox() const override;
    // The same hull in skeleton (node) space.
    Rect getSkeletonBounds() const { return skeleton_->getBounds(); }

    // Advances the animations by dt × time scale, applies them and dispatches
    // the listeners.
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    SkeletonNode() = default;
    ~SkeletonNode() override = default;

private:
    void dispatch();
    void flush(Renderer& renderer, Texture2D* texture, BlendMode blend);

    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    float timeScale_ = 1.0f;
    CompleteListener completeListener_;
    EventListener eventListener_;
    std::vector<AnimationState::Notice> notices_;
    // Draw buffers reused frame to frame.
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

} // namespace ve
