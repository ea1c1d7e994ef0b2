// Skeletons in the compact form the game loads: any bytes read or are
// refused. Most mutations break the closing checksum, so the harness also
// closes the bytes with a fresh checksum to reach the reader behind it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    ve::readSkeletonBinary(data, size, nullptr, 1.0f, "fuzz");
    if (size < 4) return 0;
    std::vector<uint8_t> closed(data, data + size);
    const uint32_t crc = ve::skeletonChecksum(closed.data(), closed.size() - 4);
    for (int i = 0; i < 4; ++i) closed[closed.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    ve::SkeletonDataPtr skeleton = ve::readSkeletonBinary(closed.data(), closed.size(), nullptr, 1.0f, "fuzz");
    if (!skeleton) return 0;
    const std::vector<uint8_t> again = ve::writeSkeletonBinary(*skeleton);
    fuzz::require(ve::readSkeletonBinary(again.data(), again.size(), nullptr, 1.0f, "again") != nullptr,
                  "a written skeleton reads");
    return 0;
}
