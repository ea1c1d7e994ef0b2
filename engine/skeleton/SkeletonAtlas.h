#pragma once
// The pictures of a skeleton: pages (PNG files) cut into named rectangles. Text
// form (see FORMAT.md):
//   page <file> <width> <height>
//   region <name> <x> <y> <width> <height>
// Region lines belong to the page above them; rectangles are in page pixels
// from the top-left corner. Page files are found beside the atlas file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Texture2D.h"

namespace ve {

class SkeletonAtlas {
public:
    struct Page {
        std::string file;  // as written in the atlas
        int width = 0, height = 0;
        RefPtr<Texture2D> texture;  // null when not loaded or missing
    };
    struct Region {
        std::string name;
        int page = 0;
        int x = 0, y = 0, width = 0, height = 0;
        // Texture coordinates (0..1, v = 0 at the top of the page).
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

    // Parses atlas text; null (one log line naming `source`) when malformed.
    static std::shared_ptr<SkeletonAtlas> parse(std::string_view text, const std::string& source);
    // Reads the atlas file and loads its pages through the texture cache from
    // the atlas's folder; a missing page logs (through the cache) and leaves
    // that page without a texture. Null when the file is missing or malformed.
    static std::shared_ptr<SkeletonAtlas> load(const std::string& atlasPath);

    // Writes the text form of `pages` and `regions` (textures are ignored).
    static std::string write(const std::vector<Page>& pages, const std::vector<Region>& regions);

    const std::vector<Page>& getPages() const { return pages_; }
    const std::vector<Region>& getRegions() const { return regions_; }
    // Index of the region, -1 when absent.
    int findRegion(std::string_view name) const;
    Texture2D* getTexture(const Region& region) const { return pages_[region.page].texture.get(); }

private:
    std::vector<Page> pages_;
    std::vector<Region> regions_;
};

} // namespace ve
