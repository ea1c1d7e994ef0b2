#pragma once
// Where things go on a screen, in shares of its container (cw × ch, the 9:16
// box centred on the screen W × H): every screen places and sizes its nodes
// through this one helper, so no screen repeats the coordinate arithmetic.
// A value object; cheap to copy.
#include "engine/base/Types.h"

namespace ve {
class Node;
}

class ContainerLayout {
public:
    // `headerRowY`: the y of the top row of buttons and labels, in points.
    ContainerLayout(const ve::Size& screen, float headerRowY);

    const ve::Size& screen() const { return screen_; }
    const ve::Size& container() const { return container_; }
    // `share` of the container's width / height, in points.
    float cw(float share = 1) const { return share * container_.width; }
    float ch(float share = 1) const { return share * container_.height; }
    float headerRow() const { return headerRow_; }

    // (W/2 + x·cw, H/2 + y·ch).
    ve::Vec2 fromCentre(float x, float y) const;
    // (W/2 + x·cw, header row + y·ch).
    ve::Vec2 fromHeader(float x, float y = 0) const;
    // A point of the container (origin at its lower left) in screen points:
    // (W/2 − cw/2 + p.x, H/2 − ch/2 + p.y).
    ve::Vec2 containerPoint(const ve::Vec2& p) const;
    // x of the container's left edge plus `share` of its width.
    float fromLeft(float share) const;

    // Scales `node` uniformly so that it shows `share` of the container's
    // width (height) and answers the scale. A node without content size keeps
    // its scale (1 for a picture that was missing).
    float fitWidth(ve::Node* node, float share) const;
    float fitHeight(ve::Node* node, float share) const;

    // The same in points, for sizes given as shares of another node.
    static float scaleToWidth(ve::Node* node, float points);
    static float scaleToHeight(ve::Node* node, float points);
    // A point of `node`'s own frame, in shares of its unscaled content size:
    // where its children go.
    static ve::Vec2 inside(const ve::Node* node, float x, float y);

private:
    ve::Size screen_;
    ve::Size container_;
    float headerRow_;
};
