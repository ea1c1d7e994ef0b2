// The generated pack's skeletons: each one the game loads is there in both
// forms with atlases at every picture scale, and has what the game asks of it.
// Also measures what loading them all costs.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "engine/skeleton_fixture.h"

namespace {

using namespace skeleton_test;
using Names = std::vector<std::string>;

// Has to stay above kPack: objects at namespace scope in one file are initialised in order of
// definition, and kPack copies this list while it is being built.
const Names kCompanionAnimations = {"bats_idle_1", "bats_idle_2", "bats_idle_3", "bats_idle_4", "trawel", "trawel_death"};

// The name serves as file stem and must also equal the name stored in the data. An empty list only
// drops its lookups; the skeleton must still load and have at least one animation.
struct Expected {
    std::string folder, name;
    Names animations, skins, bones, events;
};

// What the game looks up in each skeleton.
const std::vector<Expected> kPack = {
    {"spine/toggle/", "toggle", {"idle_on", "idle_off", "turn_on", "turn_off"}, {}, {}, {}},
    {"spine/railgun/", "railGunEffect", {"shot4"}, {"enemyMiss", "enemyHit"}, {"target"}, {"kill"}},
    {"spine/sparkgun/", "lightning", {"hit_1"}, {}, {"target"}, {"kill"}},
    {"spine/bfg/", "BFG", {"hit_1", "enemyHit"}, {}, {}, {}},
    {"spine/legendary_char/", "legendary_outfits_character", {}, {}, {}, {}},
    {"spine/outfit_unlock/", "outfits_unlock", {"white", "rotation"}, {}, {}, {"change", "shake"}},
    {"spine/bats/", "aura_bats", kCompanionAnimations, {}, {"target"}, {}},
    {"spine/butterflyes/", "auraButterFlyes", kCompanionAnimations, {}, {"target"}, {}},
    {"spine/skulls/", "aura_skulls", kCompanionAnimations, {}, {"target"}, {}},
    {"spine/force/", "auraForce", kCompanionAnimations, {}, {"target"}, {}},
    {"spine/general/", "aura_general", {}, {}, {}, {}},
    {"spine/explosion/", "explosion",
     {"idle1_a", "idle1_b", "idle1_c", "idle2_a", "idle2_b", "idle2_c", "idle3_a", "idle3_b", "idle3_c"}, {}, {}, {}},
};

// Events the game waits for must fall inside the animation that carries them.
struct TimedEvent {
    std::string skeleton, animation, event;
};
const TimedEvent kTimedEvents[] = {
    {"railGunEffect", "shot4", "kill"},
    {"lightning", "hit_1", "kill"},
    {"outfits_unlock", "white", "shake"},
    {"outfits_unlock", "white", "change"},
};

std::string packPath(const std::string& relative) { return std::string(VELVO_DEFAULT_RESOURCES) + "/" + relative; }
std::string skeletonPath(const Expected& e, const char* extension) { return packPath(e.folder + e.name + extension); }
// Atlases sit in one subfolder for each scale, as in spine/bfg/0.5/BFG.atlas, while the skeleton
// files lie directly in the folder.
std::string atlasPath(const Expected& e, const std::string& scale) {
    return packPath(e.folder + scale + "/" + e.name + ".atlas");
}

// Fresh engine services; the pictures loaded go with the reset afterwards.
using SkeletonPack = velvo_test::EngineServicesTest;

TEST_F(SkeletonPack, EverySkeletonHasWhatTheGameUsesInBothFormsAndEveryScale) {
    for (const Expected& e : kPack) {
        SCOPED_TRACE(e.folder + e.name);
        for (const std::string scale : {"1", "0.5", "0.25"}) {
            const ve::SkeletonDataPtr compact = ve::loadSkeletonData(skeletonPath(e, ".skel"), atlasPath(e, scale));
            ASSERT_TRUE(compact);
            ASSERT_TRUE(compact->atlas) << "atlas at scale " << scale;
            // The JSON form gets the atlas already loaded for the compact one, so both resolve
            // their pictures against the same pages before they are compared.
            const ve::SkeletonDataPtr json = ve::loadSkeletonJson(skeletonPath(e, ".json"), compact->atlas);
            ASSERT_TRUE(json);
            EXPECT_TRUE(*json == *compact) << "the JSON and compact forms differ";
            for (const ve::SkeletonAtlas::Page& page : compact->atlas->getPages()) {
                ASSERT_TRUE(page.texture) << page.file;
                // The atlas states its page size separately from the picture file; a picture
                // exported at another scale would show up here.
                EXPECT_EQ(page.texture->getPixelsWide(), page.width) << page.file;
                EXPECT_EQ(page.texture->getPixelsHigh(), page.height) << page.file;
            }
            for (const ve::SkinData& skin : compact->skins)
                for (const auto& attachments : skin.slots)
                    for (const ve::RegionAttachment& a : attachments) EXPECT_GE(a.regionIndex, 0) << a.region;
        }
        const ve::SkeletonDataPtr data = ve::loadSkeletonData(skeletonPath(e, ".skel"), "");
        ASSERT_TRUE(data);
        EXPECT_EQ(data->name, e.name);
        EXPECT_FALSE(data->animations.empty());
        // findAnimation returns a pointer, tested for null; the skin, bone and event lookups
        // return indices, where 0 is a valid result, hence the comparison with 0.
        for (const std::string& a : e.animations) EXPECT_TRUE(data->findAnimation(a)) << "animation " << a;
        for (const std::string& s : e.skins) EXPECT_GE(data->findSkin(s), 0) << "skin " << s;
        for (const std::string& b : e.bones) EXPECT_GE(data->findBone(b), 0) << "bone " << b;
        for (const std::string& ev : e.events) EXPECT_GE(data->findEvent(ev), 0) << "event " << ev;
    }
    for (const TimedEvent& t : kTimedEvents) {
        const auto it = std::find_if(kPack.begin(), kPack.end(), [&](const Expected& e) { return e.name == t.skeleton; });
        const ve::SkeletonDataPtr data = ve::loadSkeletonData(skeletonPath(*it, ".skel"), "");
        ASSERT_TRUE(data);
        const ve::Animation* animation = data->findAnimation(t.animation);
        ASSERT_TRUE(animation);
        const int event = data->findEvent(t.event);
        // Event keys carry the event's index and not its name, so the name is resolved first. The
        // first key in the list that matches is the one checked.
        const auto key = std::find_if(animation->events.begin(), animation->events.end(),
                                      [&](const ve::EventKey& k) { return k.event == event; });
        ASSERT_NE(key, animation->events.end()) << t.animation << " has no \"" << t.event << "\"";
        // Both bounds are strict: an event at time 0 or exactly at the duration fails.
        EXPECT_GT(key->time, 0.0f);
        EXPECT_LT(key->time, animation->duration) << t.event << " must fire before " << t.animation << " completes";
    }
}

// Bytes handed out by malloc, small blocks and large mapped ones alike.
double heapBytes() {
    // uordblks counts bytes in use in the heap arenas, hblkhd those in blocks mapped on their own.
    // Doubles let a later difference go below zero.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// The first two numbers in statm are total and resident size in pages, so the first is read only
// to reach the second. If the file cannot be read the result is 0.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Prints what loading every skeleton costs, as start-up does (compact form and
// full-scale atlas) and at the half-scale pictures.
TEST_F(SkeletonPack, LoadingEverySkeletonCosts) {
    for (const std::string scale : {"1", "0.5", ""}) {
        // Pictures cached by the round before would make this one look cheaper.
        ve::TextureCache::getInstance()->removeAllTextures();
        std::vector<ve::SkeletonDataPtr> loaded;
        // Returns free heap pages to the system, so that leftovers of the last round do not swell
        // the resident baseline, where their reuse would hide growth.
        malloc_trim(0);
        const double heapBefore = heapBytes();
        const std::size_t rssBefore = residentBytes();
        const auto start = std::chrono::steady_clock::now();
        for (const Expected& e : kPack)
            loaded.push_back(ve::loadSkeletonData(skeletonPath(e, ".skel"), scale.empty() ? "" : atlasPath(e, scale)));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double heapKiB = (heapBytes() - heapBefore) / 1024.0;
        // Converted before subtracting, since an unsigned difference would wrap if the resident
        // size shrank.
        const double rssKiB = (double(residentBytes()) - double(rssBefore)) / 1024.0;
        // Checked after the clock and memory readings, so the assertions add nothing to the
        // figures. No limit is set on the figures themselves.
        for (const ve::SkeletonDataPtr& data : loaded) ASSERT_TRUE(data);
        const std::string what = scale.empty() ? "data only" : "with atlases at scale " + scale;
        std::printf("[ figures  ] %zu skeletons, %s: %.2f ms, heap +%.0f KiB, resident +%.0f KiB\n", loaded.size(),
                    what.c_str(), ms, heapKiB, rssKiB);
        // The scale is part of the key because a property recorded twice under one key keeps only
        // the last value.
        RecordProperty("load_ms_" + (scale.empty() ? std::string("data") : scale), std::to_string(ms));
        RecordProperty("heap_kib_" + (scale.empty() ? std::string("data") : scale), std::to_string(heapKiB));
    }
}

} // namespace
