// Loading skeleton data from files through the resource lookup.
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/skeleton/SkeletonAtlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonIO.h"

namespace ve {

namespace {

// The file's bytes; empty when missing (the lookup logs that) or empty (logged
// here), so each failure is one line.
std::vector<uint8_t> readWhole(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    std::vector<uint8_t> bytes = files->getDataFromFile(path);
    if (bytes.empty() && files->isFileExist(path)) log("skeleton %s: empty file", path.c_str());
    return bytes;
}

// Case-sensitive; the length test comes first because the unsigned subtraction in the offset would
// wrap for a string shorter than the suffix.
bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

SkeletonDataPtr loadSkeletonJson(const std::string& path, std::shared_ptr<const SkeletonAtlas> atlas, float scale) {
    const std::vector<uint8_t> bytes = readWhole(path);
    if (bytes.empty()) return nullptr;
    // The view only borrows the buffer, which lives until this function returns; the byte count
    // goes with it because the file's bytes carry no terminating zero.
    return readSkeletonJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                            std::move(atlas), scale, path);
}

SkeletonDataPtr loadSkeletonBinary(const std::string& path, std::shared_ptr<const SkeletonAtlas> atlas, float scale) {
    const std::vector<uint8_t> bytes = readWhole(path);
    if (bytes.empty()) return nullptr;
    return readSkeletonBinary(bytes.data(), bytes.size(), std::move(atlas), scale, path);
}

// The skeleton path's ending alone picks the reader: "hero.skel" goes to the binary one, while
// "hero.json", "hero" and even "hero.SKEL" go to the JSON one. An empty atlas path skips the atlas
// load and passes a null atlas on. The result of an atlas load is not checked here either, so the
// skeleton is read whatever came of it.
SkeletonDataPtr loadSkeletonData(const std::string& skeletonPath, const std::string& atlasPath, float scale) {
    std::shared_ptr<const SkeletonAtlas> atlas = atlasPath.empty() ? nullptr : SkeletonAtlas::load(atlasPath);
    return endsWith(skeletonPath, ".skel") ? loadSkeletonBinary(skeletonPath, std::move(atlas), scale)
                                           : loadSkeletonJson(skeletonPath, std::move(atlas), scale);
}

} // namespace ve
