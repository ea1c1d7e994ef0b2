#pragma once
// A picture in memory. Pixels are kept CPU-side (RGBA8, premultiplied alpha)
// so the scene graph works without any backend; a backend uploads lazily on
// first draw and keeps its handle in `backendHandle`. A picture made from a
// file on demand holds its size only, until something asks for its pixels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace ve {

class Texture2D : public Ref {
public:
    // Takes RGBA8 pixels, row 0 at the top. Straight (not premultiplied) alpha is
    // converted on creation.
    static Texture2D* createWithPixels(int pixelsWide, int pixelsHigh, std::vector<uint8_t> rgba,
                                       bool premultiplied);
    // A picture of the file at `fullPath`, already read once and found to be
    // `pixelsWide` x `pixelsHigh`, whose pixels are read again when first
    // asked for: a run that draws now and then holds only what it drew. A
    // file that no longer reads then gives transparent pixels and a log line.
    static Texture2D* createFromFileOnDemand(int pixelsWide, int pixelsHigh, std::string fullPath);
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Size in points: pixels divided by the director's content scale factor.
    Size getContentSize() const;
    // Game thread: an on-demand picture reads its file here the first time.
    const std::vector<uint8_t>& getPixels() const {
        if (!onDemand_.empty()) readOnDemand();
        return pixels_;
    }
    // Bytes of pixels held now: none for an on-demand picture not read yet.
    std::size_t heldPixelBytes() const { return pixels_.size(); }
    const std::string& getPath() const { return path_; }
    // A number of its own, never given to another picture made in this
    // process (where an address may be).
    uint64_t getSerial() const { return serial_; }
    void setPath(const std::string& path) { path_ = path; }

    // Backend-owned upload of the pixels; `generation` changes when the pixels do
    // (render textures), so a backend can re-upload.
    void* backendHandle = nullptr;
    void (*backendFree)(void*) = nullptr;
    uint32_t generation = 0;

    // Render targets write here through the backend.
    std::vector<uint8_t>& mutablePixels() {
        getPixels();
        ++generation;
        return pixels_;
    }

    // Called with each picture as it is made (on the game thread), so that a
    // backend can upload it before a frame first draws it; null: none.
    static void (*whenMade)(Texture2D* texture);

protected:
    Texture2D() = default;
    ~Texture2D() override;

private:
    static Texture2D* make(int pixelsWide, int pixelsHigh);
    void readOnDemand() const;

    int width_ = 0, height_ = 0;
    uint64_t serial_ = 0;
    // Filled from onDemand_ (the file's full path) on first use; then it is cleared.
    mutable std::vector<uint8_t> pixels_;
    mutable std::string onDemand_;
    std::string path_;
};

} // namespace ve
