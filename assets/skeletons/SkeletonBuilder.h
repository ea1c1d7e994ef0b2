#pragma once
// Building placeholder skeletons in code: bones, slots, attachments with their
// region pictures, events and keyed animations, then writing them as a pack
// entry (both skeleton forms and an atlas per picture scale).
#include <functional>
#include <string>
#include <vector>

#include "assets/Canvas.h"
#include "engine/skeleton/SkeletonData.h"

namespace velvo_assets {

// A region's rectangle on its page, in page pixels; u, v are 0..1 across it
// (v down, as on the page).
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    float px(float u) const { return x + u * w; }
    float py(float v) const { return y + v * h; }
    Pt at(float u, float v) const { return {px(u), py(v)}; }
};
using RegionPainter = std::function<void(Canvas&, const Box&)>;

struct RegionPicture {
    std::string name;
    int width = 0, height = 0;  // pixels at picture scale 1
    RegionPainter paint;
};

class SkeletonBuilder {
public:
    explicit SkeletonBuilder(std::string name);

    // Bones in parent-first order; `parent` "" makes a root.
    void bone(const std::string& name, const std::string& parent, float x = 0, float y = 0, float rotation = 0);
    // The bone's +y axis follows `target` (an earlier bone), stretched so that
    // `length` reaches it.
    void aim(const std::string& name, const std::string& target, float length);
    void slot(const std::string& name, const std::string& bone, const std::string& attachment,
              ve::Color4B color = {}, ve::BlendMode blend = ve::BlendMode::Normal);
    // A bone and a slot of the same name on it (the common case of a part
    // that moves on its own).
    void part(const std::string& name, const std::string& parent, const std::string& attachment,
              ve::Color4B color = {}, ve::BlendMode blend = ve::BlendMode::Normal, float x = 0, float y = 0);
    // The picture of a region (pixels at scale 1); painted once per scale.
    void region(const std::string& name, int width, int height, RegionPainter paint);
    // An attachment of `slot` showing `region`, centred at (x, y) of the bone,
    // `width` × `height` points; `skin` is created on first use.
    void attach(const std::string& slot, const std::string& attachment, const std::string& region, float x, float y,
                float width, float height, float rotation = 0, const std::string& skin = "default");
    void event(const std::string& name);

    ve::Animation& animation(const std::string& name, float duration);
    ve::BoneTimeline& boneKeys(ve::Animation& animation, const std::string& bone);
    ve::SlotTimeline& slotKeys(ve::Animation& animation, const std::string& slot);
    void eventKey(ve::Animation& animation, float time, const std::string& event);

    const ve::SkeletonData& data() const { return data_; }
    const std::vector<RegionPicture>& regions() const { return regions_; }
    // The first unknown name used while building; "" when none.
    const std::string& problem() const { return problem_; }

private:
    int known(int index, const char* kind, const std::string& name);
    int boneIndex(const std::string& name);
    int slotIndex(const std::string& name);
    ve::SkeletonData data_;
    std::string problem_;
    std::vector<RegionPicture> regions_;
};

// Writes "<root>/<folder><name>.json", ".skel" and, for each picture scale,
// "<root>/<folder><scale>/<name>.atlas" with its page "<name>.png". Checks
// that both skeleton forms read back to the built data. False (logged) on any
// failure.
bool writeSkeletonFiles(const std::string& root, const std::string& folder, const SkeletonBuilder& skeleton);

} // namespace velvo_assets
