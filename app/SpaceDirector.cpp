/*
 * Sorts the screen into a class by its short side and derives the resource folder, scales and
 * atlas folder from that class's table row. Nearly every query goes through getDeviceSizeType,
 * which combines the device size kept in the shared instance with the current frame's orientation.
 * The engine's content scale is itself set from here at launch, and the font and physics factors
 * read it back, so they are meaningful only after that. The same instance keeps the skeleton
 * cache, which is keyed by name alone.
 */
#include "app/SpaceDirector.h"

#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"

namespace {

SpaceDirector* gInstance = nullptr;
SpaceDirector::FrameSizeSource gFrameSizeSource;

// One row per screen class. The content scale is numerator / (divisor x W).
struct ScreenClass {
    int type;
    float maxShortSide;  // inclusive upper bound of the class
    const char* folder;
    float contentNumerator, contentDivisor;
    float fontScale;
    float physicsFactor;  // times the engine's content scale
    const char* atlasFolder;
    const char* fullScaleAtlasFolder;
};

constexpr float kUnbounded = 1e30f;
// Rows must stay in ascending order of their bounds, since the first one that admits the short
// side wins: 320 is class 1, 321 is class 2 and 769 is class 3.
constexpr ScreenClass kScreenClasses[] = {
    {1, 320, "SD", 320, 0.8f, 0.565f, 4, "0.25", "0.25"},
    {2, 768, "HD", 768, 0.8f, 1.125f, 2, "0.5", "0.5"},
    {3, kUnbounded, "HDR", 1536, 1.0f, 2.25f, 1, "0.5", "1"},
};

const ScreenClass* findClass(int type) {
    for (const ScreenClass& c : kScreenClasses)
        if (c.type == type) return &c;
    return nullptr;
}

// Flash timings, seconds.
constexpr int kFlashZOrder = 101;
constexpr uint8_t kFlashOpacity = 100;
constexpr float kFlashIn = 0.02f, kFlashHold = 0.1f, kFlashOut = 0.4f;

} // namespace

SpaceDirector* SpaceDirector::getInstance() {
    if (!gInstance) gInstance = new SpaceDirector();
    return gInstance;
}

void SpaceDirector::destroyInstance() {
    // The instance was made with new and its one reference is held here, so releasing it also
    // drops the cached sizes and skeletons.
    if (gInstance) gInstance->release();
    gInstance = nullptr;
}

void SpaceDirector::setFrameSizeSource(FrameSizeSource source) { gFrameSizeSource = std::move(source); }

ve::Size SpaceDirector::currentFrameSize() {
    return gFrameSizeSource ? gFrameSizeSource() : ve::Director::getInstance()->getFrameSize();
}

ve::Size SpaceDirector::getDeviceSize() {
    SpaceDirector* self = getInstance();
    if (!self->deviceSizeRead_) {
        self->deviceSize_ = currentFrameSize();
        self->deviceSizeRead_ = true;
    }
    return self->deviceSize_;
}

int SpaceDirector::getDeviceSizeType() {
    ve::Size device = getDeviceSize();
    ve::Size frame = currentFrameSize();
    // Orientation comes from the current frame, the length from the kept size. A device read and
    // held in landscape at 1334 x 750 gives 750, so class 2.
    float shortSide = frame.width > frame.height ? device.height : device.width;
    for (const ScreenClass& c : kScreenClasses)
        if (shortSide <= c.maxShortSide) return c.type;
    // A size that no bound admits counts as the last class.
    return kScreenClasses[std::size(kScreenClasses) - 1].type;
}

float SpaceDirector::getContentScaleFactor() {
    const ScreenClass* c = findClass(getDeviceSizeType());
    float width = getDeviceSize().width;
    // Before the window has a width there is nothing to divide by, so the picture stays unscaled.
    if (!c || width <= 0) return 1.0f;
    // For a class 2 screen 720 wide this is 768 / (0.8 x 720) = 1.333.
    return c->contentNumerator / (c->contentDivisor * width);
}

float SpaceDirector::getFontScaleFactor() {
    const ScreenClass* c = findClass(getDeviceSizeType());
    return c ? c->fontScale : 1.0f;
}

float SpaceDirector::getScaledFontSize(float size) {
    // Dividing by the engine's scale keeps it from being applied to the font a second time. Class
    // 2 at an engine scale of 1.25 turns size 20 into 20 x 1.125 / 1.25 = 18.
    return size * getFontScaleFactor() / ve::Director::getInstance()->getContentScaleFactor();
}

float SpaceDirector::getPhysicsParserPtmFactor() {
    const ScreenClass* c = findClass(getDeviceSizeType());
    float engineScale = ve::Director::getInstance()->getContentScaleFactor();
    // Class 2 at an engine scale of 1.25 gives 2 x 1.25 = 2.5.
    return c ? c->physicsFactor * engineScale : engineScale;
}

std::vector<std::string> SpaceDirector::getResourceSearchPaths() {
    const ScreenClass* c = findClass(getDeviceSizeType());
    if (!c) return {};
    return {c->folder};
}

ve::Size SpaceDirector::getFHDAspectSize() {
    SpaceDirector* self = getInstance();
    if (!self->fhdAspectSizeComputed_) {
        ve::Size visible = ve::Director::getInstance()->getVisibleSize();
        float height = visible.width * 1.77f;
        // A visible area of 1080 x 1920 gives a height of 1911.6, which fits, so the width stays
        // 1080. One of 800 x 1000 gives 1416, which does not, so the width becomes 562.5.
        float width = height > visible.height ? visible.height * 0.5625f : visible.width;
        self->fhdAspectSize_ = ve::Size(width, height);
        self->fhdAspectSizeComputed_ = true;
    }
    return self->fhdAspectSize_;
}

std::string SpaceDirector::atlasScaleFolder(bool full_scale) {
    const ScreenClass* c = findClass(getDeviceSizeType());
    if (!c) return "";
    return full_scale ? c->fullScaleAtlasFolder : c->atlasFolder;
}

std::string SpaceDirector::get_full_skeleton_path(const std::string& folder, const std::string& name, bool packed) {
    return ve::FileUtils::getInstance()->fullPathForFilename(folder + name + (packed ? ".skel" : ".json"));
}

std::string SpaceDirector::get_full_atlas_path(const std::string& folder, const std::string& name, bool full_scale) {
    // Class 2 looks up spine/bfg/0.5/BFG.atlas for the folder spine/bfg/ and the name BFG.
    return ve::FileUtils::getInstance()->fullPathForFilename(folder + atlasScaleFolder(full_scale) + "/" + name +
                                                             ".atlas");
}

void SpaceDirector::preload_spine_json_data(const std::string& folder, const std::string& name, bool packed,
                                            bool full_scale) {
    std::string skeletonPath = get_full_skeleton_path(folder, name, packed);
    std::string atlasPath = get_full_atlas_path(folder, name, full_scale);
    // The reader picks the compact form from the ".skel" extension.
    ve::SkeletonDataPtr data = skeletonPath.empty() ? nullptr : ve::loadSkeletonData(skeletonPath, atlasPath, 1.0f);
    // An entry already present wins and the data loaded by this call is let go. The folder is not
    // part of the key, so two skeletons in different folders must not share a name.
    getInstance()->skeletons_.try_emplace(name, std::move(data));
}

ve::SkeletonDataPtr SpaceDirector::get_spine_data_from_cache(const std::string& name) {
    const auto& cache = getInstance()->skeletons_;
    auto it = cache.find(name);
    return it == cache.end() ? nullptr : it->second;
}

ve::SkeletonNode* SpaceDirector::get_spine_skeleton_animation(const std::string& folder, const std::string& name,
                                                              bool packed, bool full_scale) {
    // A hit ignores the folder and both flags. An entry that holds no data counts as a miss and
    // falls through to the files.
    if (ve::SkeletonDataPtr cached = get_spine_data_from_cache(name))
        return ve::SkeletonNode::createWithData(cached);
    std::string skeletonPath = get_full_skeleton_path(folder, name, packed);
    if (skeletonPath.empty()) return nullptr;
    return ve::SkeletonNode::createWithFile(skeletonPath, get_full_atlas_path(folder, name, full_scale), 1.0f);
}

void SpaceDirector::flashScreen(std::function<void()> done) {
    ve::Scene* scene = ve::Director::getInstance()->getRunningScene();
    if (!scene) return;
    ve::Sprite* flash = ve::Sprite::create();
    flash->setTextureRect(ve::Rect(ve::Vec2::zero(), scene->getContentSize()));
    // Anchored at its corner, the sprite covers the scene from the origin without being
    // positioned.
    flash->setAnchorPoint(ve::Vec2::zero());
    flash->setOpacity(kFlashOpacity);
    scene->addChild(flash, kFlashZOrder);
    // The flash starts at opacity 100, rises to full in 0.02 s, holds for 0.1 s and fades for 0.4
    // s. The callback therefore comes after about 0.52 s, just before the sprite removes itself.
    flash->runAction(ve::Sequence::create({
        ve::FadeIn::create(kFlashIn),
        ve::DelayTime::create(kFlashHold),
        ve::FadeOut::create(kFlashOut),
        ve::CallFunc::create([done = std::move(done)] {
            if (done) done();
        }),
        ve::RemoveSelf::create(),
    }));
}
