#include "engine/scene/ClippingNode.h"

#include "engine/render/Renderer.h"

namespace ve {

ClippingNode* ClippingNode::create() { return createObject<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) { return createObject<ClippingNode>(stencil); }

ClippingNode::~ClippingNode() = default;

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

// The stencil is not a child, so it follows this node's lifecycle by hand
// (actions on it run only while this node is on stage).
void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) return;
    if (stencil_ && running_) stencil_->onExit();
    stencil_.reset(stencil);
    if (stencil_ && running_) stencil_->onEnter();
}

Rect ClippingNode::getClipRect(const AffineTransform& worldTransform) const {
    const Size size = stencil_ ? stencil_->getContentSize() : Size();
    const AffineTransform t = stencil_ ? worldTransform * stencil_->getNodeToParentTransform() : worldTransform;
    return t.apply(Rect(0, 0, size.width, size.height));
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform, bool parentDirty) {
    if (!visible_) return;
    if (!stencil_) {
        Node::visit(renderer, parentTransform, parentDirty);
        return;
    }
    const Rect clip = getClipRect(parentTransform * getNodeToParentTransform());
    // Nothing of the children can show outside the clip.
    if (!clip.intersectsRect(renderer.getVisibleRect())) return;
    renderer.pushClip(clip);
    Node::visit(renderer, parentTransform, parentDirty);
    renderer.popClip();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

} // namespace ve
