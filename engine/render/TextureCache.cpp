/*
 * Keeps textures by the path they were asked for, and loads missing ones at once or through one
 * decoder thread. A background request adds its call-back to waiting and a job to the locked
 * queue; the worker's result comes back through the scheduler to finishAsync(), which fills the
 * cache and runs the call-backs. The mutex covers jobs and stopping, while textures_ and waiting
 * have no lock and are for the game thread. Lookups through ask() stamp entries with a rising
 * number, by which trimUnused() finds the oldest.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture2D.h"

namespace ve {

// One worker decodes files in arrival order. Only decoding happens off the game
// thread; textures are made and call-backs run on the game thread.
struct TextureCache::Async {
    struct Job {
        std::string key, fullPath;
        // Copied from pixelsOnDemand_ as the job is queued, so the worker need not read a
        // game-thread field.
        bool sizeOnly;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread worker;
    pid_t workerOwner = 0;  // the process that started the worker
    // Game thread only: call-backs waiting for a key in flight.
    std::map<std::string, std::vector<std::function<void(Texture2D*)>>> waiting;

    // stopping is set under the mutex so that the worker cannot miss it between testing its
    // condition and going to sleep. Jobs still queued are dropped, but join() waits for a decode
    // under way.
    ~Async() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
    }
};

TextureCache* TextureCache::getInstance() {
    static TextureCache instance;
    return &instance;
}

TextureCache::TextureCache() : async_(std::make_unique<Async>()) {}

TextureCache::~TextureCache() { leaveParentsWorker(); }

// A forked child has none of its parent's threads, and the decoder's lock may
// have been held by the parent's when the child was made: the parent's worker
// is left as it is (never touched, never freed), or the child would wait for
// ever on it, at its exit at the latest.
bool TextureCache::leaveParentsWorker() {
    // With no worker started there is nothing to leave, and a child goes on with the same Async.
    if (!async_->worker.joinable() || async_->workerOwner == ::getpid()) return false;
    (void)async_.release();
    // async_ is null now: addImageAsync() replaces it at once, and the destructor needs none.
    return true;
}

namespace {

// A picture whose pixels wait until it is drawn is only checked now: its
// size is all a texture needs before then.
bool read(const std::string& fullPath, DecodedImage& image, std::string& error, bool sizeOnly) {
    return sizeOnly ? readImageSize(fullPath, image, error) : decodeImageFile(fullPath, image, error);
}

} // namespace

// A hit counts as a use and puts the picture last in line for trimming, which getTextureForKey()
// does not do. loadedAhead is left as it was.
Texture2D* TextureCache::ask(const std::string& path) {
    auto it = textures_.find(path);
    if (it == textures_.end()) return nullptr;
    it->second.lastAsked = ++asks_;
    return it->second.texture.get();
}

void TextureCache::keep(const std::string& path, Texture2D* texture, bool loadedAhead) {
    Entry& entry = textures_[path];
    entry.texture = texture;
    entry.lastAsked = ++asks_;
    entry.loadedAhead = loadedAhead;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (Texture2D* cached = ask(path)) return cached;
    // FileUtils logs and counts the miss.
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    // Failures are not remembered, so the next request for this path tries again.
    if (fullPath.empty()) return nullptr;
    DecodedImage image;
    std::string error;
    if (!read(fullPath, image, error, pixelsOnDemand_)) {
        log("TextureCache: cannot decode %s: %s", fullPath.c_str(), error.c_str());
        return nullptr;
    }
    Texture2D* texture = textureOf(image, path, fullPath);
    if (texture) keep(path, texture, false);
    return texture;
}

// Both modes end in premultiplied pixels: createWithPixels() converts them here, readOnDemand() on
// first use. In the first case image.rgba is moved from.
Texture2D* TextureCache::textureOf(DecodedImage& image, const std::string& key, const std::string& fullPath) const {
    Texture2D* texture = pixelsOnDemand_
                             ? Texture2D::createFromFileOnDemand(image.width, image.height, fullPath)
                             : Texture2D::createWithPixels(image.width, image.height, std::move(image.rgba), false);
    if (texture) texture->setPath(key);
    return texture;
}

// Counts paths, not requests: three calls waiting for one path count as one.
std::size_t TextureCache::pendingAsyncCount() const { return async_->waiting.size(); }

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> done) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (Texture2D* cached = ask(path)) {
        if (done) {
            // Keeps the texture alive should the cache let it go before the call-back runs.
            RefPtr<Texture2D> hold(cached);
            scheduler->performFunctionInGameThread([hold, done] { done(hold.get()); });
        }
        return;
    }
    // Must come before waiting is used. The new Async has no waiters, so a path the parent had in
    // flight gets a job of its own in the child.
    if (leaveParentsWorker()) async_ = std::make_unique<Async>();
    auto& waiters = async_->waiting[path];
    bool inFlight = !waiters.empty();
    // An empty call-back is stored too: a non-empty list is what marks the path as in flight and
    // keeps a second request from queueing a second job.
    waiters.push_back(std::move(done));
    if (inFlight) return;

    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    {
        std::lock_guard<std::mutex> lock(async_->mutex);
        async_->jobs.push_back({path, fullPath, pixelsOnDemand_});
        if (!async_->worker.joinable()) {
            async_->workerOwner = ::getpid();
            async_->worker = std::thread([this, scheduler] {
                Async& a = *async_;
                for (;;) {
                    Async::Job job;
                    {
                        std::unique_lock<std::mutex> lock(a.mutex);
                        // The condition is tested before sleeping and after each wake, so a job
                        // queued before the worker waits is still found.
                        a.wake.wait(lock, [&] { return a.stopping || !a.jobs.empty(); });
                        if (a.stopping) {
                            endDecoderThread();
                            return;
                        }
                        job = std::move(a.jobs.front());
                        a.jobs.pop_front();
                    }
                    // The lock is released by now, so the game thread can queue more during a
                    // decode. Shared pointers let the call-back be copied without copying pixels,
                    // and still give finishAsync() an image it can move from.
                    auto image = std::make_shared<DecodedImage>();
                    auto error = std::make_shared<std::string>();
                    // A file not found has an empty fullPath and skips the decoder, but still
                    // takes this route so that its call-backs get null.
                    bool ok = !job.fullPath.empty() && read(job.fullPath, *image, *error, job.sizeOnly);
                    scheduler->performFunctionInGameThread([this, job, image, error, ok] {
                        finishAsync(job.key, job.fullPath, ok, *image, *error);
                    });
                }
            });
        }
    }
    async_->wake.notify_one();
}

void TextureCache::finishAsync(const std::string& key, const std::string& fullPath, bool decoded,
                               DecodedImage& image, const std::string& error) {
    // If so, the decoded image is dropped and the waiters get the cached texture.
    Texture2D* texture = getTextureForKey(key);  // a synchronous load may have won the race
    if (!texture && decoded) {
        texture = textureOf(image, key, fullPath);
        if (texture) keep(key, texture, true);
    } else if (!texture && !fullPath.empty()) {
        log("TextureCache: cannot decode %s: %s", fullPath.c_str(), error.c_str());
    }
    // Taken out before the call-backs run: one that asks for the same key again then starts a new
    // list instead of growing the one being walked.
    auto node = async_->waiting.extract(key);
    if (node.empty()) return;
    for (auto& done : node.mapped())
        if (done) done(texture);
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second.texture.get();
}

// Drops the cache's references only. A picture held elsewhere lives on, but asking for its path
// again makes a new one.
void TextureCache::removeAllTextures() { textures_.clear(); }

std::size_t TextureCache::trimUnused(std::size_t budgetBytes) {
    struct Candidate {
        std::uint64_t lastAsked;
        std::size_t bytes;
        std::map<std::string, Entry>::iterator at;
    };
    std::vector<Candidate> unused;
    std::size_t unusedBytes = 0;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        const Entry& entry = it->second;
        // A count of 1 is the cache's own reference. Pictures skipped here do not count towards
        // the budget either.
        if (entry.loadedAhead || entry.texture->getReferenceCount() > 1) continue;
        const std::size_t bytes = entry.texture->heldPixelBytes();
        unused.push_back({entry.lastAsked, bytes, it});
        unusedBytes += bytes;
    }
    if (unusedBytes <= budgetBytes) return 0;
    std::sort(unused.begin(), unused.end(),
              [](const Candidate& a, const Candidate& b) { return a.lastAsked < b.lastAsked; });
    std::size_t freed = 0;
    for (const Candidate& c : unused) {
        // With 40, 30 and 50 bytes unused, oldest first, and a budget of 60, the first two go
        // (120, 80, then 50 left) and 70 is returned.
        if (unusedBytes - freed <= budgetBytes) break;
        freed += c.bytes;
        // Erasing from a std::map leaves iterators to other entries valid, so the remaining
        // candidates can still be used.
        textures_.erase(c.at);
    }
    return freed;
}

} // namespace ve
