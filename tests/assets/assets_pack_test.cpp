// The generated pack: every asset the manifest lists is there and reads the
// way the game reads it, and every picture, body and sound the item catalogue
// names is in it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "assets/Manifest.h"
#include "engine/platform/Value.h"
#include "progression/Shop.h"

namespace {

namespace fs = std::filesystem;
using velvo_assets::Manifest;
using velvo_assets::ManifestEntry;

const fs::path kPack = VELVO_DEFAULT_RESOURCES;

const Manifest& manifest() {
    static const Manifest m = velvo_assets::loadManifest(VELVO_ASSET_MANIFEST);
    return m;
}

std::string extensionOf(const std::string& path) { return path.substr(path.find_last_of('.') + 1); }

// Each check answers "" when the file is fine, else what is wrong with it.
std::string checkPicture(const fs::path& file, int width, int height) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return std::string("does not decode: ") + IMG_GetError();
    const int w = s->w, h = s->h;
    SDL_FreeSurface(s);
    if (w != width || h != height)
        return "is " + std::to_string(w) + "x" + std::to_string(h) + ", expected " + std::to_string(width) + "x" +
               std::to_string(height);
    return "";
}

std::string checkSound(const fs::path& file, double seconds) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &data, &bytes)) return std::string("does not open: ") + SDL_GetError();
    SDL_FreeWAV(data);
    const double length = static_cast<double>(bytes) / (spec.freq * spec.channels * SDL_AUDIO_BITSIZE(spec.format) / 8);
    if (std::fabs(length - seconds) > 0.01) return "lasts " + std::to_string(length) + " s";
    return "";
}

std::string checkFont(const fs::path& file) {
    TTF_Font* font = TTF_OpenFont(file.c_str(), 24);
    if (!font) return std::string("does not open: ") + TTF_GetError();
    int w = 0, h = 0;
    const bool measured = TTF_SizeUTF8(font, "LEVEL 12", &w, &h) == 0 && w > 0;
    TTF_CloseFont(font);
    return measured ? "" : "renders no text";
}

std::string checkEntry(const ManifestEntry& e) {
    const fs::path file = kPack / e.path;
    if (!fs::is_regular_file(file)) return "is missing";
    const std::string ext = extensionOf(e.path);
    if (ext == "png") {
        int w = 0, h = 0;
        if (!velvo_assets::parsePictureSize(e.size, w, h)) return "has no size in the manifest";
        std::string problem = checkPicture(file, w, h);
        if (problem.empty() && e.hasFlag("scaled")) {
            problem = checkPicture(kPack / "SD" / e.path, std::max(1, w / 2), std::max(1, h / 2));
            if (problem.empty()) problem = checkPicture(kPack / "HDR" / e.path, w * 2, h * 2);
        }
        return problem;
    }
    if (ext == "mp3") {
        double seconds = 0;
        return velvo_assets::parseSeconds(e.size, seconds) ? checkSound(file, seconds) : "has no length";
    }
    if (ext == "ttf" || ext == "otf") return checkFont(file);
    if (ext == "plist") return ve::readPlistFile(file.string()).count("bodies") ? "" : "has no bodies";
    return "is of an unexpected kind";
}

class Pack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0); }
    static void TearDownTestSuite() { TTF_Quit(); }

    // Collected so that one run lists every bad asset, not just the first.
    static void expectNoProblems(const std::vector<std::string>& problems) {
        std::string text;
        for (std::size_t i = 0; i < problems.size() && i < 25; ++i) text += "\n  " + problems[i];
        EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):" << text;
    }
};

TEST_F(Pack, ManifestReadsCleanly) {
    EXPECT_TRUE(manifest().errors.empty()) << manifest().errors.front();
    EXPECT_GT(manifest().entries.size(), 0u);
}

TEST_F(Pack, EveryListedAssetExistsAndLoads) {
    std::vector<std::string> problems;
    for (const ManifestEntry& e : manifest().entries)
        if (const std::string p = checkEntry(e); !p.empty()) problems.push_back(e.path + " " + p);
    expectNoProblems(problems);
}

// Files the game composes from catalogue data must be listed, not merely left
// over in the build folder from an earlier manifest.
TEST_F(Pack, CatalogueNamesAreListed) {
    std::set<std::string> listed;
    for (const ManifestEntry& e : manifest().entries) listed.insert(e.path);
    std::vector<std::string> problems;
    auto need = [&](const std::string& path, const std::string& why) {
        if (!listed.count(path)) problems.push_back(path + " (" + why + ") is not in the manifest");
    };
    for (SHOP_ITEM gun : Shop::get_guns()) {
        const gun_info info = Shop::get_gun_info(gun);
        const std::string g = "gun " + std::to_string(gun);
        need(info.image_path, g + " picture");
        need("MP3/" + info.shot_sound + ".mp3", g + " shot");
        need("MP3/" + Shop::getSelectGunSoundName(gun) + ".mp3", g + " select");
    }
    for (SHOP_ITEM outfit : Shop::get_outfits()) {
        if (outfit == SHOP_ITEM_FIRST_OUTFIT) continue;  // the plain figure wears no pictures
        need(Shop::getOutfitHeadImgPath(outfit), "outfit " + std::to_string(outfit) + " head");
        need(Shop::getOutfitTorsoImgPath(outfit), "outfit " + std::to_string(outfit) + " torso");
    }
    expectNoProblems(problems);
}

// The tool sweeps away files it wrote for assets no longer listed; the pack
// may hold nothing else of its own making.
TEST_F(Pack, HoldsNothingTheManifestDoesNotList) {
    std::set<std::string> expected;
    for (const ManifestEntry& e : manifest().entries) {
        expected.insert(e.path);
        if (e.hasFlag("scaled")) {
            expected.insert("SD/" + e.path);
            expected.insert("HDR/" + e.path);
        }
    }
    std::vector<std::string> strays;
    for (const auto& item : fs::recursive_directory_iterator(kPack)) {
        const std::string rel = fs::relative(item.path(), kPack).generic_string();
        // Skeletons and their atlas pages are written by the skeleton pack.
        if (!item.is_regular_file() || rel.rfind("spine/", 0) == 0 || rel[0] == '.') continue;
        if (!expected.count(rel)) strays.push_back(rel);
    }
    expectNoProblems(strays);
}

} // namespace
