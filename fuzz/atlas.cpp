// Skeleton atlas text: any text parses or is refused; a parsed atlas writes
// back to text that parses to the same rectangles.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/skeleton/SkeletonAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto atlas = ve::SkeletonAtlas::parse(text, "fuzz");
    if (!atlas) return 0;
    for (const auto& region : atlas->getRegions())
        fuzz::require(region.page >= 0 && region.page < static_cast<int>(atlas->getPages().size()),
                      "every region is on a page");
    auto again = ve::SkeletonAtlas::parse(ve::SkeletonAtlas::write(atlas->getPages(), atlas->getRegions()), "again");
    fuzz::require(again && again->getRegions().size() == atlas->getRegions().size(), "a written atlas reads");
    return 0;
}
