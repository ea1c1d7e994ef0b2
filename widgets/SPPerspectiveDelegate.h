#pragma once
// Scales a collection view's cells by how far they stand from the view's
// centre, while the view's perspective is switched on. Called every frame the
// content moves, on the game thread.
class SPCollectionView;
class SPCollectionViewCell;

class SPPerspectiveDelegate {
public:
    virtual ~SPPerspectiveDelegate() = default;
    // `offset`: the cell's centre from the view's centre along the scrolling
    // axis, in half view sizes (0 at the centre, ±1 at an edge, beyond outside).
    // The default shrinks cells to 85% towards the edges.
    virtual float getPerspectiveScale(SPCollectionView* view, SPCollectionViewCell* cell, float offset) {
        const float away = offset < 0 ? -offset : offset;
        return 1.0f - 0.15f * (away < 1 ? away : 1);
    }
};
