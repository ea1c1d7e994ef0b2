#pragma once
// Screenshots taken one after another by a loop that should not wait on the
// disk for them: each picture is read back and packed on the caller's
// thread, then handed to the process's FileWriter, whose thread replaces the
// file as it replaces every other (temporary file, fsync, rename, fsync of
// the folder) and then forgets it.
//
// At most kInFlight pictures wait for the disk at a time; the next one waits
// for the oldest, so a disk slower than the loop holds the loop back instead
// of piling pictures up in memory.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace ve {

class PixelRenderer;

class ScreenshotWriter {
public:
    static constexpr std::size_t kInFlight = 8;

    ScreenshotWriter() = default;
    // Waits for the pictures still on their way.
    ~ScreenshotWriter();
    ScreenshotWriter(const ScreenshotWriter&) = delete;
    ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

    // Hands over what `surface` shows as a PNG for `path`. False (one log
    // line) when there is no picture to write; a write that fails is logged
    // by the writer and told by finish().
    bool save(const PixelRenderer& surface, const std::string& path);
    // The same for premultiplied RGBA8 pixels already read back, which are
    // made straight where they lie.
    bool savePixels(const std::string& path, int width, int height, std::vector<uint8_t>& rgba);
    // Waits until every picture handed over is on disk; false when any of
    // them could not be written (since the last finish).
    bool finish();

private:
    // Waits for the oldest picture on its way.
    void settleOldest();

    std::vector<uint8_t> pixels_;       // the read-back, reused from picture to picture
    std::deque<std::string> inFlight_;  // absolute paths, oldest first
    bool failed_ = false;
};

} // namespace ve
