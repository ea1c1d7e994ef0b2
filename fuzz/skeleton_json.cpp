// Skeletons in JSON form (the asset tool, the engine API and the tests read
// it): any text reads or is refused; what reads writes both forms, and the
// compact form of it reads too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ve::SkeletonDataPtr skeleton = ve::readSkeletonJson(text, nullptr, 1.0f, "fuzz");
    if (!skeleton) return 0;
    const std::vector<uint8_t> compact = ve::writeSkeletonBinary(*skeleton);
    fuzz::require(ve::readSkeletonBinary(compact.data(), compact.size(), nullptr, 1.0f, "again") != nullptr,
                  "the compact form of a read skeleton reads");
    fuzz::require(ve::readSkeletonJson(ve::writeSkeletonJson(*skeleton), nullptr, 1.0f, "again") != nullptr,
                  "the JSON form of a read skeleton reads");
    return 0;
}
