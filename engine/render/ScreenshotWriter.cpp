/*
 * Encodes each picture on the calling thread, queues the bytes with FileWriter and remembers the
 * path until flush() has answered for it.
 */
#include "engine/render/ScreenshotWriter.h"

#include <filesystem>
#include <system_error>

#include "engine/platform/FileWriter.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/SdlRenderer.h"

namespace ve {

ScreenshotWriter::~ScreenshotWriter() { finish(); }

bool ScreenshotWriter::save(const PixelRenderer& surface, const std::string& path) {
    surface.readPixelsInto(pixels_);
    return savePixels(path, surface.getPixelsWide(), surface.getPixelsHigh(), pixels_);
}

bool ScreenshotWriter::savePixels(const std::string& path, int width, int height, std::vector<uint8_t>& rgba) {
    std::string png;
    if (!encodePremultipliedPngInPlace(path, width, height, rgba, png)) return false;
    std::error_code error;
    std::string absolute = std::filesystem::absolute(path, error).string();
    // Without an absolute form the path is queued as given, and flushed under that same spelling.
    if (error) absolute = path;
    // With 8 waiting, the oldest is settled first, leaving 7 before this one joins.
    if (inFlight_.size() >= kInFlight) settleOldest();
    FileWriter::forThisProcess().writeOnce(absolute, std::move(png));
    inFlight_.push_back(std::move(absolute));
    return true;
}

void ScreenshotWriter::settleOldest() {
    if (!FileWriter::forThisProcess().flush(inFlight_.front())) failed_ = true;
    inFlight_.pop_front();
}

bool ScreenshotWriter::finish() {
    while (!inFlight_.empty()) settleOldest();
    const bool allWritten = !failed_;
    // Cleared so that a failure is told once and the next batch starts afresh.
    failed_ = false;
    return allWritten;
}

} // namespace ve
