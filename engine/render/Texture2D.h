#pragma once
// A picture in memory. Pixels are kept CPU-side (RGBA8, premultiplied alpha)
// so the scene graph works without any backend; a backend uploads lazily on
// first draw and keeps its handle in `backendHandle`.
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
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Size in points: pixels divided by the director's content scale factor.
    Size getContentSize() const;
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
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
    std::vector<uint8_t>& mutablePixels() { ++generation; return pixels_; }

    // Called with each picture as it is made (on the game thread), so that a
    // backend can upload it before a frame first draws it; null: none.
    static void (*whenMade)(Texture2D* texture);

protected:
    Texture2D() = default;
    ~Texture2D() override;

private:
    int width_ = 0, height_ = 0;
    uint64_t serial_ = 0;
    std::vector<uint8_t> pixels_;
    std::string path_;
};

} // namespace ve
