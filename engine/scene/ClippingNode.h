#pragma once
// Clips its children to the stencil's world bounding box (an axis-aligned
// rectangle through Renderer::pushClip). The stencil is not a child and is
// never drawn; it is positioned in this node's space like a child would be.
// Without a stencil the children are drawn unclipped.
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace ve {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    // Retains `stencil` (may be null).
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    // Kept for the callers that set it; a rectangle clip has no use for it.
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    // The clip rectangle for a given world transform of this node.
    Rect getClipRect(const AffineTransform& worldTransform) const;

    void visit(Renderer& renderer, const AffineTransform& parentTransform, bool parentDirty) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    ClippingNode() = default;
    ~ClippingNode() override;

private:
    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1;
};

} // namespace ve
