#pragma once
// A partly drawn picture: a bar that grows from a midpoint, or a radial wedge
// that sweeps clockwise from twelve o'clock around the midpoint.
//
// The timer draws its sprite's texture, texture rectangle and flips itself (the
// sprite is not a child and its own transform is ignored); vertex colours are
// the sprite's colour and opacity multiplied by the timer's displayed ones, so
// tinting either one tints the fill. The timer's content size is the sprite's.
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace ve {

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    // Retains `sprite`; null when sprite is null. Starts radial, 0 %,
    // midpoint (0.5, 0.5), bar change rate (1, 1), not reversed, anchor (0.5, 0.5).
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    // 0..100 (clamped).
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    void setType(Type type);
    Type getType() const { return type_; }
    // Radial: counter-clockwise sweep. Bar: grows from the mirrored midpoint
    // (the opposite edge) along the changing axes.
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return reverse_; }
    // Fractions of the content size: the radial centre, or where a bar grows
    // from (0 = left/bottom edge, 1 = right/top edge), each axis clamped to 0..1.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    // Bar only: 1 on an axis makes the bar grow along it with the percentage,
    // 0 keeps that axis whole; (1, 0) is a horizontal bar, (0, 1) a vertical one.
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }

    // Retains the new sprite; the content size becomes its content size.
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    Rect getDrawBounds() const override { return Rect(Vec2(), contentSize_); }

    // The filled shape as a fan of points in fractions of the content size
    // (first point the fan's centre; empty at 0 %). Exposed for tests and
    // hit checks; at most kMaxPoints points.
    static constexpr int kMaxPoints = 8;
    int getFillPolygon(Vec2 (&points)[kMaxPoints]) const;

protected:
    template <class T, class... Args> friend T* createObject(Args&&... args);
    ProgressTimer();
    ~ProgressTimer() override;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    bool reverse_ = false;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
};

} // namespace ve
