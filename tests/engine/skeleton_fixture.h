#pragma once
// Shared by the skeleton tests: the hand-written probe skeleton (a body, an
// arm, a "target" bone with a tip and a beam aiming at it; events "kill" and
// "tick"; animations "shot", "loop" and "grow") and a scene fixture that
// also drops the pictures the tests loaded.
#include <gtest/gtest.h>

#include <string>

#include "engine/core_fixture.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/SkeletonAtlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonIO.h"
#include "engine/skeleton/SkeletonNode.h"

namespace skeleton_test {

inline std::string fixturePath(const std::string& file) {
    return std::string(VELVO_TEST_FIXTURES) + "/skeleton/" + file;
}

inline std::string probeJson() { return ve::FileUtils::getInstance()->getStringFromFile(fixturePath("probe.json")); }

// The probe read without pictures (nothing is drawn).
inline ve::SkeletonDataPtr probeData(float scale = 1.0f) {
    return ve::readSkeletonJson(probeJson(), nullptr, scale, "probe.json");
}

// A running scene (from the core tests) whose pictures are dropped again, so
// the live-object check at the end holds.
class SkeletonSceneTest : public ve::coretest::CoreTest {
protected:
    void TearDown() override {
        data_.reset();
        ve::TextureCache::getInstance()->removeAllTextures();
        ve::coretest::CoreTest::TearDown();
    }
    // The probe with its atlas and picture; kept for the test's length.
    const ve::SkeletonDataPtr& drawableProbe() {
        if (!data_) data_ = ve::loadSkeletonData(fixturePath("probe.json"), fixturePath("probe.atlas"));
        return data_;
    }
    ve::SkeletonNode* addNode(const ve::SkeletonDataPtr& data) {
        ve::SkeletonNode* node = ve::SkeletonNode::createWithData(data);
        scene_->addChild(node);
        return node;
    }

    ve::SkeletonDataPtr data_;
};

} // namespace skeleton_test
