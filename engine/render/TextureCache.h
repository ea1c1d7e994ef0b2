#pragma once
// Pictures by path: loaded once (PNG/JPEG through the image loader), shared,
// looked up through FileUtils (search paths first). A missing picture gives
// null and one log line (FileUtils counts the miss). Pictures nobody shows any
// more are kept only up to a budget (see trimUnused), so that a long session
// does not hold every picture it ever showed.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/base/Ref.h"

namespace ve {

class Texture2D;
struct DecodedImage;

class TextureCache {
public:
    static TextureCache* getInstance();

    // Synchronous; the cache holds a reference.
    Texture2D* addImage(const std::string& path);
    // Decodes on a worker thread; `done` (may be empty) runs on the game thread
    // through the scheduler with the texture or null.
    void addImageAsync(const std::string& path, std::function<void(Texture2D*)> done);
    Texture2D* getTextureForKey(const std::string& path) const;
    // Pictures asked for with addImageAsync whose decode has not reached the
    // game thread yet. Game thread only.
    std::size_t pendingAsyncCount() const;
    void removeAllTextures();
    // Lets go of the pictures only this cache holds, least recently asked for
    // first, until those left take at most `budgetBytes` of pixels; a picture
    // let go is decoded again when asked for. Pictures asked for in the
    // background stay: they were loaded ahead for a screen still to come.
    // Returns the bytes let go.
    std::size_t trimUnused(std::size_t budgetBytes);
    // On: a picture loaded from now on is checked without decoding its
    // pixels (readImageSize: a file cut short or broken fails to load as it
    // would otherwise), keeps its size only, and reads its pixels when first
    // drawn (Texture2D::createFromFileOnDemand). For runs that draw few of
    // their frames (headless): only the drawn pictures are decoded and hold
    // memory. Off by default.
    void setPixelsOnDemand(bool onDemand) { pixelsOnDemand_ = onDemand; }

    ~TextureCache();

private:
    TextureCache();
    // Game thread: turns a finished decode into a cached texture and runs the
    // call-backs waiting for that key.
    void finishAsync(const std::string& key, const std::string& fullPath, bool decoded, DecodedImage& image,
                     const std::string& error);
    struct Entry {
        RefPtr<Texture2D> texture;
        std::uint64_t lastAsked = 0;
        bool loadedAhead = false;
    };
    Texture2D* ask(const std::string& path);
    void keep(const std::string& path, Texture2D* texture, bool loadedAhead);
    // The picture for a file read whole into `image`, as the mode asks.
    Texture2D* textureOf(DecodedImage& image, const std::string& key, const std::string& fullPath) const;
    std::map<std::string, Entry> textures_;
    bool pixelsOnDemand_ = false;
    std::uint64_t asks_ = 0;
    struct Async;
    // True when the worker was the parent's of a forked child (async_ is
    // empty then).
    bool leaveParentsWorker();
    std::unique_ptr<Async> async_;
};

} // namespace ve
