#pragma once
// Pictures by path: loaded once (PNG/JPEG through the image loader), shared,
// looked up through FileUtils (search paths first). A missing picture gives
// null and one log line (FileUtils counts the miss).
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

    ~TextureCache();

private:
    TextureCache();
    // Game thread: turns a finished decode into a cached texture and runs the
    // call-backs waiting for that key.
    void finishAsync(const std::string& key, const std::string& fullPath, bool decoded, DecodedImage& image,
                     const std::string& error);
    std::map<std::string, RefPtr<Texture2D>> textures_;
    struct Async;
    std::unique_ptr<Async> async_;
};

} // namespace ve
