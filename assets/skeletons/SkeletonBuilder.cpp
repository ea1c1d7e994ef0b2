/*
 * Collects a skeleton's bones, slots, skins, animations and pictures in memory, then writes them
 * as JSON, as binary and as an image atlas in several sizes. Names are turned into indexes as soon
 * as they are used, so a bone, slot, region or event has to be added before anything refers to it.
 * The building methods don't report an unknown name to their caller; the first one is remembered
 * and makes writeSkeletonFiles refuse the skeleton. That function also checks that both data
 * formats read back equal before it writes the first file.
 */
#include "assets/skeletons/SkeletonBuilder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonAtlas.h"
#include "engine/skeleton/SkeletonIO.h"

namespace velvo_assets {

namespace {

struct PictureScale {
    const char* folder;
    float factor;
};
// Each entry gives a subfolder of the output and the factor for the picture sizes in it, so the
// folder name is part of the path where the atlas ends up.
constexpr PictureScale kPictureScales[] = {{"1", 1.0f}, {"0.5", 0.5f}, {"0.25", 0.25f}};
constexpr int kPadding = 2;  // keeps anti-aliased edges from bleeding into neighbours

// Values that are already a power of two stay as they are: 100 gives 128 and 128 gives 128.
// Anything up to 1 gives 1.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

struct PageLayout {
    int width = 0, height = 0;
    std::vector<ve::SkeletonAtlas::Region> regions;  // same order as the pictures
};

// Shelf packing, tallest pictures first, on a page width of `width`.
PageLayout layOut(const std::vector<RegionPicture>& pictures, float factor, int width) {
    // A picture never shrinks to nothing: a width of 1 at factor 0.25 rounds to 0 and is raised to
    // 1.
    auto scaled = [&](int v) { return std::max(1, static_cast<int>(std::lround(v * factor))); };
    // Indexes are sorted rather than the pictures, so page.regions[i] still belongs to
    // pictures[i], which writeAtlas relies on. The stable sort keeps pictures of equal height in
    // the order they were added, so the same input gives the same page.
    std::vector<std::size_t> order(pictures.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return pictures[a].height > pictures[b].height;
    });
    PageLayout page;
    page.width = width;
    page.regions.resize(pictures.size());
    int x = kPadding, y = kPadding, rowHeight = 0;
    for (std::size_t i : order) {
        const int w = scaled(pictures[i].width), h = scaled(pictures[i].height);
        // A new shelf starts when the picture and its right padding don't fit: at width 64 with x
        // = 42 and w = 30 the sum is 74. The second condition keeps the first picture of a shelf
        // where it is, so no empty shelf arises.
        if (x + w + kPadding > page.width && x > kPadding) {
            x = kPadding;
            y += rowHeight + kPadding;
            rowHeight = 0;
        }
        ve::SkeletonAtlas::Region& r = page.regions[i];
        r.name = pictures[i].name;
        r.x = x;
        r.y = y;
        r.width = w;
        r.height = h;
        x += w + kPadding;
        rowHeight = std::max(rowHeight, h);
    }
    // y is the top of the last shelf, so its height and the lower padding are still to be added
    // before rounding up.
    page.height = nextPowerOfTwo(y + rowHeight + kPadding);
    return page;
}

// The smallest power-of-two page the pictures fit on.
PageLayout layOut(const std::vector<RegionPicture>& pictures, float factor) {
    int widest = 1;
    for (const RegionPicture& p : pictures)
        widest = std::max(widest, static_cast<int>(std::lround(p.width * factor)) + 2 * kPadding);
    PageLayout best;
    for (int width = nextPowerOfTwo(widest); width <= 4096; width *= 2) {
        PageLayout candidate = layOut(pictures, factor, width);
        // A width of 0 means no candidate has been kept yet. Areas are compared with <, so of two
        // equally large pages the narrower one, tried first, wins.
        if (best.width == 0 || candidate.width * candidate.height < best.width * best.height) best = candidate;
    }
    return best;
}

bool writeText(const std::filesystem::path& path, const void* bytes, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    // Closing before the check writes out what is still buffered, so a failure at that point also
    // shows in the state of the stream.
    out.close();
    if (!out) ve::log("skeleton pack: cannot write %s", path.c_str());
    return static_cast<bool>(out);
}

bool writeAtlas(const std::filesystem::path& folder, const std::string& name, const SkeletonBuilder& skeleton,
                float factor) {
    const PageLayout layout = layOut(skeleton.regions(), factor);
    Canvas page(layout.width, layout.height);
    for (std::size_t i = 0; i < layout.regions.size(); ++i) {
        const ve::SkeletonAtlas::Region& r = layout.regions[i];
        // The painter draws straight into the scaled box, so every size is painted afresh instead
        // of being shrunk from a larger picture.
        skeleton.regions()[i].paint(page, Box{float(r.x), float(r.y), float(r.width), float(r.height)});
    }
    std::string error;
    const std::filesystem::path png = folder / (name + ".png");
    if (!page.savePng(png.string(), error)) {
        ve::log("skeleton pack: cannot write %s: %s", png.c_str(), error.c_str());
        // Without its image the atlas text is not written either.
        return false;
    }
    ve::SkeletonAtlas::Page pageInfo;
    pageInfo.file = name + ".png";
    pageInfo.width = layout.width;
    pageInfo.height = layout.height;
    const std::string atlas = ve::SkeletonAtlas::write({pageInfo}, layout.regions);
    return writeText(folder / (name + ".atlas"), atlas.data(), atlas.size());
}

} // namespace

SkeletonBuilder::SkeletonBuilder(std::string name) {
    data_.name = std::move(name);
    // The default skin exists from the start, so slot() has a list to grow from the first slot on.
    data_.skins.push_back(ve::SkinData{"default", {}});
}

int SkeletonBuilder::known(int index, const char* kind, const std::string& name) {
    // Only the first unknown name is kept, because later ones are often just its consequences. The
    // index is handed back unchanged, so callers must still deal with a negative one.
    if (index < 0 && problem_.empty()) problem_ = std::string("unknown ") + kind + " \"" + name + "\"";
    return index;
}

int SkeletonBuilder::boneIndex(const std::string& name) { return known(data_.findBone(name), "bone", name); }
int SkeletonBuilder::slotIndex(const std::string& name) { return known(data_.findSlot(name), "slot", name); }

void SkeletonBuilder::bone(const std::string& name, const std::string& parent, float x, float y, float rotation) {
    ve::BoneData bone;
    bone.name = name;
    // An empty parent makes a root, stored as -1. Any other parent must already have been added,
    // so parents come before their children in the list.
    bone.parent = parent.empty() ? -1 : boneIndex(parent);
    bone.x = x;
    bone.y = y;
    bone.rotation = rotation;
    data_.bones.push_back(bone);
}

void SkeletonBuilder::aim(const std::string& name, const std::string& target, float length) {
    const int index = boneIndex(name);
    // Stops before the list is indexed with a negative number; known() has already noted the
    // problem.
    if (index < 0) return;
    data_.bones[index].aim = boneIndex(target);
    data_.bones[index].length = length;
}

void SkeletonBuilder::slot(const std::string& name, const std::string& bone, const std::string& attachment,
                           ve::Color4B color, ve::BlendMode blend) {
    data_.slots.push_back(ve::SlotData{name, boneIndex(bone), color, attachment, blend});
    // Every skin holds one list of attachments per slot, at the same index as the slot, so all of
    // them grow with each new slot.
    for (ve::SkinData& skin : data_.skins) skin.slots.resize(data_.slots.size());
}

void SkeletonBuilder::part(const std::string& name, const std::string& parent, const std::string& attachment,
                           ve::Color4B color, ve::BlendMode blend, float x, float y) {
    // The bone has to come first, because the slot of the same name looks it up.
    bone(name, parent, x, y);
    slot(name, name, attachment, color, blend);
}

void SkeletonBuilder::region(const std::string& name, int width, int height, RegionPainter paint) {
    regions_.push_back(RegionPicture{name, width, height, std::move(paint)});
}

void SkeletonBuilder::attach(const std::string& slotName, const std::string& attachment, const std::string& region,
                             float x, float y, float width, float height, float rotation, const std::string& skin) {
    const bool regionKnown =
        std::any_of(regions_.begin(), regions_.end(), [&](const RegionPicture& r) { return r.name == region; });
    const int slot = slotIndex(slotName);
    // Both names are looked up before this test, the slot first, so with two bad names the slot is
    // the one reported.
    if (known(regionKnown ? 0 : -1, "region", region) < 0 || slot < 0) return;
    int skinIndex = data_.findSkin(skin);
    if (skinIndex < 0) {
        // A skin is created the first time an attachment names it. The reference below is taken
        // only afterwards, because adding to the list may move its elements.
        data_.skins.push_back(ve::SkinData{skin, {}});
        skinIndex = static_cast<int>(data_.skins.size()) - 1;
    }
    ve::SkinData& target = data_.skins[skinIndex];
    // A skin created just now has no slot lists yet; without this the index `slot` would lie
    // outside.
    target.slots.resize(data_.slots.size());
    ve::RegionAttachment a;
    a.name = attachment;
    a.region = region;
    a.x = x;
    a.y = y;
    a.rotation = rotation;
    a.width = width;
    a.height = height;
    target.slots[slot].push_back(a);
}

void SkeletonBuilder::event(const std::string& name) { data_.events.push_back(ve::EventData{name, 0, 0, {}}); }

ve::Animation& SkeletonBuilder::animation(const std::string& name, float duration) {
    ve::Animation a;
    a.name = name;
    a.duration = duration;
    data_.animations.push_back(a);
    // The reference points into the list that the next call extends, so finish the keys of one
    // animation before adding another.
    return data_.animations.back();
}

ve::BoneTimeline& SkeletonBuilder::boneKeys(ve::Animation& animation, const std::string& bone) {
    // A bad name falls back to index 0 only so that there is a timeline to return. Repeated calls
    // for one bone return the same timeline, so keys can be added in several steps.
    const int index = std::max(0, boneIndex(bone));  // a bad name fails the whole skeleton
    for (ve::BoneTimeline& t : animation.bones)
        if (t.bone == index) return t;
    animation.bones.push_back(ve::BoneTimeline{index, {}, {}, {}});
    return animation.bones.back();
}

ve::SlotTimeline& SkeletonBuilder::slotKeys(ve::Animation& animation, const std::string& slot) {
    // Works like boneKeys, with one timeline for each slot in an animation.
    const int index = std::max(0, slotIndex(slot));  // a bad name fails the whole skeleton
    for (ve::SlotTimeline& t : animation.slots)
        if (t.slot == index) return t;
    animation.slots.push_back(ve::SlotTimeline{index, {}, {}});
    return animation.slots.back();
}

void SkeletonBuilder::eventKey(ve::Animation& animation, float time, const std::string& event) {
    const int index = known(data_.findEvent(event), "event", event);
    if (index < 0) return;
    const ve::EventData& e = data_.events[index];
    // The key copies the values the event has now; changing the event later doesn't reach it.
    animation.events.push_back(ve::EventKey{time, index, e.intValue, e.floatValue, e.stringValue});
    // Keys may be added in any order of time. Events at the same time keep the order in which they
    // were added.
    std::stable_sort(animation.events.begin(), animation.events.end(),
                     [](const ve::EventKey& a, const ve::EventKey& b) { return a.time < b.time; });
}

bool writeSkeletonFiles(const std::string& root, const std::string& folder, const SkeletonBuilder& skeleton) {
    const ve::SkeletonData& data = skeleton.data();
    if (!skeleton.problem().empty()) {
        ve::log("skeleton pack: %s: %s", data.name.c_str(), skeleton.problem().c_str());
        return false;
    }
    // Finishing works on a copy, since the writers below take the data as built, while what the
    // readers return is compared with the finished form.
    ve::SkeletonData expected = data;
    if (std::string problem = ve::finishSkeletonData(expected, 1.0f, nullptr); !problem.empty()) {
        ve::log("skeleton pack: %s: %s", data.name.c_str(), problem.c_str());
        return false;
    }
    const std::string json = ve::writeSkeletonJson(data);
    const std::vector<uint8_t> binary = ve::writeSkeletonBinary(data);
    const ve::SkeletonDataPtr fromJson = ve::readSkeletonJson(json, nullptr, 1.0f, data.name + ".json");
    const ve::SkeletonDataPtr fromBinary = ve::readSkeletonBinary(binary.data(), binary.size(), nullptr, 1.0f,
                                                                  data.name + ".skel");
    // The null checks must come before the comparisons, which dereference both results. Up to here
    // nothing has been written, so a mismatch leaves existing files as they were.
    if (!fromJson || !fromBinary || !(*fromJson == expected) || !(*fromBinary == expected)) {
        ve::log("skeleton pack: %s does not read back as written", data.name.c_str());
        return false;
    }

    const std::filesystem::path base = std::filesystem::path(root) / folder;
    std::error_code ec;
    bool ok = true;
    for (const PictureScale& scale : kPictureScales) {
        const std::filesystem::path scaleFolder = base / scale.folder;
        std::filesystem::create_directories(scaleFolder, ec);
        // The call stands to the left of && so that it runs even after an earlier failure: the
        // remaining files are still attempted, and ok stays false once one has failed.
        ok = writeAtlas(scaleFolder, data.name, skeleton, scale.factor) && ok;
    }
    // The base folder needs no step of its own, as creating the scale folders inside it created it
    // too.
    ok = writeText(base / (data.name + ".json"), json.data(), json.size()) && ok;
    ok = writeText(base / (data.name + ".skel"), binary.data(), binary.size()) && ok;
    return ok;
}

} // namespace velvo_assets
