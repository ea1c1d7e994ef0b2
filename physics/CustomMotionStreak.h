#pragma once
// A ribbon trail behind a moving thing: a triangle strip through the recent
// positions set on it, textured along its length, each point fading out over
// `fade` seconds. On top of that an overall opacity scales every point's alpha
// and can be run down over a given time, after which a call-back fires.
//
// The node itself stays at the origin of its parent: setPosition only records
// the head of the trail, so add the streak to the parent of what it follows.
// All storage is sized once at creation; updates and draws never allocate.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

class CustomMotionStreak : public ve::Node {
public:
    // `fade` seconds a point lives (> 0, else null); `minSeg` points between
    // recorded points (−1: stroke / 5); `stroke` the ribbon's width in points.
    // A missing picture gives null. The update is scheduled (it runs while the
    // streak is in a running scene); owners may also call update themselves.
    static CustomMotionStreak* create(float fade, float minSeg, float stroke, const ve::Color3B& color,
                                      const std::string& texturePath);
    static CustomMotionStreak* create(float fade, float minSeg, float stroke, const ve::Color3B& color,
                                      ve::Texture2D* texture);
    bool init(float fade, float minSeg, float stroke, const ve::Color3B& color, ve::Texture2D* texture);

    // Record the head of the trail (parent space); the node does not move.
    using ve::Node::setPosition;
    void setPosition(const ve::Vec2& position) override;
    // The head, not the node's own position.
    const ve::Vec2& getPosition() const { return head; }
    float getPositionX() const { return head.x; }
    float getPositionY() const { return head.y; }

    // The overall opacity (0 after creation: a fully transparent ribbon).
    void setOpacity(uint8_t opacity) override { this->opacity = opacity; }
    // The overall opacity as a whole number, low 8 bits.
    uint8_t getOpacity() const { return static_cast<uint8_t>(static_cast<int>(opacity) & 0xFF); }
    bool isOpacityModifyRGB() const { return false; }
    void setOpacityModifyRGB(bool) {}

    void setStroke(float width) { stroke = width; }
    float getStroke() const { return stroke; }
    // Retains the new picture, releases the old.
    void setTexture(ve::Texture2D* picture);
    ve::Texture2D* getTexture() const { return texture.get(); }
    void setBlendFunc(ve::BlendMode blend) { blend_func = blend; }
    ve::BlendMode getBlendFunc() const { return blend_func; }
    // True (default): the strip is extended point by point; false: rebuilt
    // from all points every update.
    void setFastMode(bool fast) { fast_mode = fast; }
    bool isFastMode() const { return fast_mode; }

    // Colour of the node and of every recorded point.
    void tintWithColor(const ve::Color3B& color);
    // Forgets every recorded point.
    void reset();
    // The trail turns opaque and runs down by 6 / `time` per update; once below
    // 0 `expired` runs on every update (the owner removes the streak).
    void setTimeToDestroy(float time, std::function<void()> expired);

    // Ages the points, records the head, runs the expiry.
    void update(float delta) override;
    // One triangle strip of two vertices per point; nothing below 2 points.
    void draw(ve::Renderer& renderer, const ve::AffineTransform& transform) override;

    int getPointCount() const { return point_count; }
    int getMaxPoints() const { return max_points; }
    // Recorded points, oldest first (getPointCount() of them).
    const ve::Vec2* getPoints() const { return points.data(); }
    // Remaining life of each recorded point, 1 → 0.
    const float* getPointStates() const { return point_state.data(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    CustomMotionStreak() = default;
    ~CustomMotionStreak() override = default;

private:
    void agePoints(float delta);
    void appendHead();
    // Strip vertices of points [from, point_count) from their neighbours.
    void buildStrip(int from);

    ve::RefPtr<ve::Texture2D> texture;
    ve::BlendMode blend_func = ve::BlendMode::NonPremultiplied;
    float stroke = 0;
    float fade_delta = 0;
    float min_seg_sq = 0;
    int max_points = 0;
    int point_count = 0;
    int prev_point_count = 0;
    std::vector<ve::Vec2> points;
    std::vector<float> point_state;
    std::vector<ve::Vec2> vertices;   // two per point, node space
    std::vector<ve::Vec2> tex_coords;
    std::vector<ve::Color4B> colors;
    std::vector<ve::Vertex> strip_;   // what a draw hands to the renderer
    ve::Vec2 head;
    bool head_set = false;
    bool fast_mode = true;
    float opacity = 0;
    float opacity_step = 0;
    std::function<void()> on_expired;
};
