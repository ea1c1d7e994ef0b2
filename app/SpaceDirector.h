#pragma once
// The process-wide screen service: classifies the device screen, picks the one
// resource folder, yields the scale factors every layout and font uses, and
// loads and caches skeletons for the whole process.
//
// Screen classes (S = the device's short side as held at the query, W = the
// device width):
//   1  S <= 320         "SD"   content 320 / (0.8 W)   font 0.565  physics 4 x engine scale
//   2  320 < S <= 768   "HD"   content 768 / (0.8 W)   font 1.125  physics 2 x engine scale
//   3  S > 768          "HDR"  content 1536 / W        font 2.25   physics 1 x engine scale
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/skeleton/SkeletonIO.h"

namespace ve {
class SkeletonNode;
}

class SpaceDirector : public ve::Ref {
public:
    // Where the window's pixel size comes from. The default reads the engine's
    // frame size; tests put a fixed size in.
    using FrameSizeSource = std::function<ve::Size()>;

    // The shared instance, made on first use. Every operation below is static
    // and works on it, so callers may write either SpaceDirector::f() or
    // SpaceDirector::getInstance()->f().
    static SpaceDirector* getInstance();
    // Drops the shared instance with its cached device size, aspect size and
    // skeletons (tests start from a fresh process state with it).
    static void destroyInstance();
    // Replaces the frame-size source (an empty function restores the engine's
    // frame size). Takes effect for a device size not read yet.
    static void setFrameSizeSource(FrameSizeSource source);

    // Pixels; read once on first use and never again, even when the window
    // changes.
    static ve::Size getDeviceSize();
    // 1, 2 or 3 (table above). Whether the device is held in landscape is
    // asked of the current frame at each call.
    static int getDeviceSizeType();
    static float getContentScaleFactor();
    // 1.0 for a class outside 1..3.
    static float getFontScaleFactor();
    // size x font scale / the engine's current content scale.
    static float getScaledFontSize(float size);
    // Multiplies the shape cache's points-per-metre ratio; uses the engine's
    // content scale at the moment of the call.
    static float getPhysicsParserPtmFactor();
    // The one resource folder of the class; empty outside 1..3.
    static std::vector<std::string> getResourceSearchPaths();
    // Height = visible width x 1.77; width = visible height x 0.5625 when that
    // height exceeds the visible height, else the visible width. Computed once,
    // on the first request (the visible size is final only after launch has set
    // the content scale). Points.
    static ve::Size getFHDAspectSize();

    // Resolved through the engine's file lookup (search paths first); "" when
    // the file does not exist. `folder` ends with '/'.
    static std::string get_full_skeleton_path(const std::string& folder, const std::string& name, bool packed);
    static std::string get_full_atlas_path(const std::string& folder, const std::string& name, bool full_scale);

    // Loads one skeleton into the cache, keyed by `name`. An existing entry
    // stays; missing files still leave an entry (holding no data).
    static void preload_spine_json_data(const std::string& folder, const std::string& name, bool packed,
                                 bool full_scale);
    // Null when the name was never loaded or its files were missing.
    static ve::SkeletonDataPtr get_spine_data_from_cache(const std::string& name);
    // A new autoreleased skeleton node, sharing the cached data of `name` when
    // there is any, else loaded from the files at scale 1. Null when there is
    // neither.
    static ve::SkeletonNode* get_spine_skeleton_animation(const std::string& folder, const std::string& name,
                                                   bool packed, bool full_scale);

    // A white flash over the running scene (z-order 101), then `done` (may be
    // empty). Nothing happens, and `done` is not called, without a running scene.
    static void flashScreen(std::function<void()> done);

private:
    SpaceDirector() = default;
    ~SpaceDirector() override = default;
    static ve::Size currentFrameSize();
    // The scale folder of the atlas: "1", "0.5", "0.25" or "" by class.
    static std::string atlasScaleFolder(bool full_scale);

    std::map<std::string, ve::SkeletonDataPtr> skeletons_;
    ve::Size deviceSize_;
    bool deviceSizeRead_ = false;
    ve::Size fhdAspectSize_;
    bool fhdAspectSizeComputed_ = false;
};
