#pragma once
// Shared by the special-weapon tests: the frame-loop fixture with a player
// holding one of the special guns, and a record, frame by frame, of the
// ordinary bullets that appear in the player's shots (the ones the effects
// release, or the thrown grenade).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/skeleton/SkeletonNode.h"
#include "loop_fixture.h"

namespace special_test {

using gameplay_test::kFrame;

constexpr int kPlayerShot = 4, kPlayerSpecialShot = 8;

class SpecialTest : public loop_test::LoopTest {
protected:
    // A run with `gun` in hand, the player aiming on the first landing at
    // the first of `kills` ordinary enemies.
    void ready(int gun, int kills = 4) {
        prepareRun(SHOP_ITEM(gun), kills);
        startAndArrive();
    }

    // One whole frame; notes every ordinary player bullet not seen before,
    // and whether the enemy has been set to answer or has fired.
    void step() {
        director()->step(kFrame);
        ++frame;
        answered = answered || layer->return_fire || !layer->enemy_shots.empty();
        for (const auto& shot : layer->player_shots) {
            if (shot->getTag() != kPlayerShot) continue;
            if (std::none_of(bullets.begin(), bullets.end(), [&](const Seen& s) { return s.shot.get() == shot.get(); }))
                bullets.push_back({shot, frame});
        }
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i) step();
    }
    // Steps until `done` holds (checked before each frame); the frames
    // stepped, or −1 after `limit`.
    template <class Done> int stepUntil(Done done, int limit) {
        for (int i = 0; i <= limit; ++i) {
            if (done()) return i;
            if (i < limit) step();
        }
        return -1;
    }

    // The newest child of the layer that is the skeleton `name`; null when none.
    ve::SkeletonNode* effect(const std::string& name) const {
        ve::SkeletonNode* found = nullptr;
        for (ve::Node* child : layer->getChildren())
            if (auto* node = dynamic_cast<ve::SkeletonNode*>(child); node && node->getSkeletonData()->name == name)
                found = node;
        return found;
    }
    int effectsNamed(const std::string& name) const {
        int n = 0;
        for (ve::Node* child : layer->getChildren())
            if (auto* node = dynamic_cast<ve::SkeletonNode*>(child); node && node->getSkeletonData()->name == name) ++n;
        return n;
    }

    // Where a bone of `node` lies, in the layer.
    ve::Vec2 boneInLayer(ve::SkeletonNode* node, const char* bone) {
        ve::SkeletonBone* b = node->findBone(bone);
        return b ? layer->convertToNodeSpace(node->convertToWorldSpace(b->getWorldPosition())) : ve::Vec2(-1e6f, -1e6f);
    }

    // A box in the layer's space.
    ve::Rect inLayer(const ve::Node* node) const {
        const ve::Rect box = node->getBoundingBox();
        if (node->getParent() == layer) return box;
        const ve::Vec2 a = layer->convertToNodeSpace(node->getParent()->convertToWorldSpace(box.origin));
        const ve::Vec2 b = layer->convertToNodeSpace(
            node->getParent()->convertToWorldSpace(box.origin + ve::Vec2(box.size.width, box.size.height)));
        return ve::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    }
    static bool within(const ve::Rect& box, ve::Vec2 p, float margin) {
        return p.x >= box.origin.x - margin && p.x <= box.origin.x + box.size.width + margin &&
               p.y >= box.origin.y - margin && p.y <= box.origin.y + box.size.height + margin;
    }

    struct Seen {
        ve::RefPtr<Shot> shot;
        int frame;  // the frame after which it was first seen
    };
    std::vector<Seen> bullets;
    int frame = 0;
    bool answered = false;
};

} // namespace special_test
