#pragma once
// Reading and writing skeleton data in its two forms (FORMAT.md): JSON text and
// the compact binary form of the same data. Readers never throw and never trust
// their input: anything malformed, truncated or corrupt yields null and one log
// line. `scale` multiplies positions and sizes (not rotations or scale keys).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ve {

struct SkeletonData;
class SkeletonAtlas;

using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

// From memory. `source` names the input in the log line. `atlas` may be null.
SkeletonDataPtr readSkeletonJson(std::string_view text, std::shared_ptr<const SkeletonAtlas> atlas,
                                 float scale, const std::string& source);
SkeletonDataPtr readSkeletonBinary(const uint8_t* bytes, std::size_t size,
                                   std::shared_ptr<const SkeletonAtlas> atlas, float scale,
                                   const std::string& source);

// From files found through FileUtils. A missing file is logged by the file
// lookup; an empty, malformed or corrupt one by the reader.
SkeletonDataPtr loadSkeletonJson(const std::string& path, std::shared_ptr<const SkeletonAtlas> atlas,
                                 float scale = 1.0f);
SkeletonDataPtr loadSkeletonBinary(const std::string& path, std::shared_ptr<const SkeletonAtlas> atlas,
                                   float scale = 1.0f);
// The atlas is loaded from `atlasPath` (with its pages) unless it is empty; a
// ".skel" path is read as the compact form, anything else as JSON. A missing
// or broken atlas leaves the skeleton without pictures; it still loads.
SkeletonDataPtr loadSkeletonData(const std::string& skeletonPath, const std::string& atlasPath,
                                 float scale = 1.0f);

// Writers (the asset tool uses them). Both forms of one data read back equal.
std::string writeSkeletonJson(const SkeletonData& data);
std::vector<uint8_t> writeSkeletonBinary(const SkeletonData& data);

// The CRC-32 (IEEE, reflected, as in PNG) that closes a compact file, over all
// bytes before it.
uint32_t skeletonChecksum(const uint8_t* bytes, std::size_t size);

} // namespace ve
