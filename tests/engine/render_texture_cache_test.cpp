// Pictures from files: synchronous and background loading through the cache,
// premultiplied pixels, misses.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "render_fixture.h"

using namespace ve;
using velvo_test::runGameThreadUntil;

namespace {

// Files in one folder as they are closed after reading (inotify), for
// knowing when a worker has come to a given file.
class ReadsOf {
public:
    explicit ReadsOf(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_NOWRITE);
    }
    ~ReadsOf() {
        if (fd_ >= 0) ::close(fd_);
    }
    // True once `name` has been read and closed.
    bool waitFor(const std::string& name) {
        return fd_ >= 0 && velvo_test::waitUntil([&] {
                   alignas(inotify_event) char buffer[4096];
                   const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                   for (ssize_t at = 0; at < n;) {
                       const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                       if (event->len && name == event->name) seen_ = true;
                       at += ssize_t(sizeof(inotify_event) + event->len);
                   }
                   return seen_;
               });
    }

private:
    int fd_;
    bool seen_ = false;
};

// A resource root holding "pics/quad.png": 4 × 2 pixels, left half opaque red,
// right half blue at alpha 128, written through a render texture.
class TextureFiles : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        root_ = inFolder("resources/");
        std::filesystem::create_directories(root_ + "pics");
        RenderTexture* rt = RenderTexture::create(4, 2);
        rt->beginWithClear({0, 0, 0, 0});
        for (auto [colour, x] : {std::pair{Color4B{255, 0, 0, 255}, 0.0f}, {Color4B{0, 0, 255, 128}, 2.0f}}) {
            Sprite* s = Sprite::createWithTexture(render_test::solidTexture(2, 2, colour));
            s->setAnchorPoint({0, 0});
            s->setPosition(x, 0);
            rt->drawNode(s);
        }
        rt->end();
        ASSERT_TRUE(rt->saveToFile(root_ + "pics/quad.png"));
        std::ofstream(root_ + "pics/broken.png") << "not a picture";
        FileUtils::getInstance()->setResourceRoots({root_});
    }
    std::string root_;
};

} // namespace

TEST_F(TextureFiles, LoadsOncePremultipliedAndShared) {
    Texture2D* t = TextureCache::getInstance()->addImage("pics/quad.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 4);
    EXPECT_EQ(t->getPixelsHigh(), 2);
    EXPECT_EQ(t->getPath(), "pics/quad.png");
    EXPECT_TRUE(render_test::near(render_test::pixelOf(t->getPixels(), 4, 0, 0), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(render_test::near(render_test::pixelOf(t->getPixels(), 4, 3, 1), {0, 0, 128, 128}, 1))
        << "stored premultiplied";
    EXPECT_EQ(TextureCache::getInstance()->addImage("pics/quad.png"), t);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("pics/quad.png"), t);

    director()->setContentScaleFactor(2);
    EXPECT_EQ(t->getContentSize(), Size(2, 1)) << "points are pixels over the content scale";
}

TEST_F(TextureFiles, MissingOrUnreadablePicturesGiveNullAndOneLine) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(TextureCache::getInstance()->addImage("pics/none.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage("pics/none.png"), nullptr);
    EXPECT_EQ(lines.size(), 1u) << "a miss is logged once";
    EXPECT_EQ(FileUtils::getInstance()->getMissCount(), 1u);

    // Not a picture at all, and a picture cut short after its header.
    {
        std::ifstream whole(root_ + "pics/quad.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        std::ofstream(root_ + "pics/cut.png", std::ios::binary) << bytes.substr(0, 40);
    }
    for (const char* name : {"pics/broken.png", "pics/cut.png"}) {
        lines.clear();
        EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr) << name;
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
    }
    EXPECT_EQ(Sprite::create("pics/none.png"), nullptr);
}

TEST_F(TextureFiles, BackgroundLoadsCompleteOnTheGameThread) {
    struct Result {
        Texture2D* texture = nullptr;
        bool called = false;
        std::thread::id thread;
    };
    Result a, b, missing, broken, cached;
    auto into = [](Result& r) {
        return [&r](Texture2D* t) {
            r.called = true;
            r.texture = t;
            r.thread = std::this_thread::get_id();
        };
    };
    setLogSink([](const std::string&) {});
    ReadsOf reads(root_ + "pics");
    TextureCache::getInstance()->addImageAsync("pics/quad.png", into(a));
    TextureCache::getInstance()->addImageAsync("pics/quad.png", into(b));  // joins the load in flight
    TextureCache::getInstance()->addImageAsync("pics/none.png", into(missing));
    TextureCache::getInstance()->addImageAsync("pics/broken.png", into(broken));
    TextureCache::getInstance()->addImageAsync("pics/quad.png", nullptr);  // no call-back wanted
    // One worker decodes in arrival order: once it has read the last file,
    // every earlier decode is over and its completion handed on.
    ASSERT_TRUE(reads.waitFor("broken.png")) << "the worker never read the last picture";
    EXPECT_FALSE(a.called || missing.called) << "nothing runs before the game thread's scheduler does";

    ASSERT_TRUE(runGameThreadUntil([&] { return a.called && b.called && missing.called && broken.called; }));
    ASSERT_NE(a.texture, nullptr);
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(a.thread, std::this_thread::get_id());
    EXPECT_EQ(missing.texture, nullptr);
    EXPECT_EQ(broken.texture, nullptr);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("pics/quad.png"), a.texture);
    EXPECT_EQ(TextureCache::getInstance()->addImage("pics/quad.png"), a.texture);

    TextureCache::getInstance()->addImageAsync("pics/quad.png", into(cached));
    EXPECT_FALSE(cached.called) << "even a cached picture is reported through the scheduler";
    ASSERT_TRUE(runGameThreadUntil([&] { return cached.called; }));
    EXPECT_EQ(cached.texture, a.texture);
}

// A forked child has none of its parent's threads: its background loads go
// through a decoder of its own, and its clean exit does not wait on the
// parent's.
TEST_F(TextureFiles, AForkedChildLoadsThroughADecoderOfItsOwn) {
    setLogSink([](const std::string&) {});
    bool parentDone = false;
    TextureCache::getInstance()->addImageAsync("pics/broken.png", [&](Texture2D*) { parentDone = true; });
    ASSERT_TRUE(runGameThreadUntil([&] { return parentDone; })) << "the parent's decoder is running";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Texture2D* loaded = nullptr;
        TextureCache::getInstance()->addImageAsync("pics/quad.png", [&](Texture2D* t) { loaded = t; });
        const bool answered = runGameThreadUntil([&] { return loaded != nullptr; });
        std::exit(answered && loaded->getPixelsWide() == 4 ? 0 : 1);
    }
    int status = -1;
    ASSERT_TRUE(velvo_test::waitForChild(child, status)) << "the child never ended";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Pictures only the cache holds are let go beyond the budget, least recently
// asked for first; pictures in use and pictures loaded ahead in the
// background stay, and a picture let go decodes again when asked for.
TEST_F(TextureFiles, TrimLetsGoOfUnshownPicturesBeyondTheBudget) {
    for (const char* name : {"a", "b", "c", "held", "ahead"})
        std::filesystem::copy_file(root_ + "pics/quad.png", root_ + "pics/" + name + ".png");
    TextureCache* cache = TextureCache::getInstance();
    const std::size_t picture = 4 * 2 * 4;  // bytes of one 4 × 2 picture

    bool aheadDone = false;
    cache->addImageAsync("pics/ahead.png", [&](Texture2D*) { aheadDone = true; });
    ASSERT_TRUE(runGameThreadUntil([&] { return aheadDone; }));
    RefPtr<Sprite> shown(Sprite::create("pics/held.png"));
    ASSERT_NE(cache->addImage("pics/a.png"), nullptr);
    ASSERT_NE(cache->addImage("pics/b.png"), nullptr);
    ASSERT_NE(cache->addImage("pics/c.png"), nullptr);
    cache->addImage("pics/a.png");  // asked for again: now newer than b and c
    AutoreleasePool::current().drain();  // as at the start of a frame

    EXPECT_EQ(cache->trimUnused(3 * picture), 0u) << "within the budget nothing goes";
    EXPECT_EQ(cache->trimUnused(picture), 2 * picture);
    EXPECT_NE(cache->getTextureForKey("pics/a.png"), nullptr) << "the most recently asked for stays";
    EXPECT_EQ(cache->getTextureForKey("pics/b.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("pics/c.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("pics/held.png"), shown->getTexture()) << "a picture in use stays";
    EXPECT_NE(cache->getTextureForKey("pics/ahead.png"), nullptr) << "a picture loaded ahead stays";

    cache->trimUnused(0);
    EXPECT_EQ(cache->getTextureForKey("pics/a.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("pics/held.png"), nullptr);
    RefPtr<Texture2D> again(cache->addImage("pics/b.png"));
    ASSERT_NE(again.get(), nullptr);
    EXPECT_TRUE(render_test::near(render_test::pixelOf(again->getPixels(), 4, 0, 0), {255, 0, 0, 255}, 0));
}

// Headless runs keep pictures' pixels only once drawn: the same files load or
// fail as always, a picture holds nothing until its pixels are asked for and
// then holds what it would have held, and a file gone by then shows
// transparent with a line instead of taking the game down.
TEST_F(TextureFiles, PicturesOnDemandLoadAsAlwaysAndHoldPixelsOnlyOnceAsked) {
    TextureCache* cache = TextureCache::getInstance();
    struct Back {
        ~Back() { TextureCache::getInstance()->setPixelsOnDemand(false); }
    } back;
    cache->setPixelsOnDemand(true);
    std::filesystem::copy_file(root_ + "pics/quad.png", root_ + "pics/gone.png");
    {
        std::ifstream whole(root_ + "pics/quad.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        std::ofstream(root_ + "pics/cut.png", std::ios::binary) << bytes.substr(0, 40);
    }
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });

    Texture2D* t = cache->addImage("pics/quad.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 4);
    EXPECT_EQ(t->getPixelsHigh(), 2);
    EXPECT_EQ(t->heldPixelBytes(), 0u) << "no pixels held before they are asked for";
    EXPECT_TRUE(render_test::near(render_test::pixelOf(t->getPixels(), 4, 0, 0), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(render_test::near(render_test::pixelOf(t->getPixels(), 4, 3, 1), {0, 0, 128, 128}, 1))
        << "stored premultiplied";
    EXPECT_EQ(t->heldPixelBytes(), 4u * 2 * 4);

    for (const char* name : {"pics/broken.png", "pics/cut.png"}) {
        lines.clear();
        EXPECT_EQ(cache->addImage(name), nullptr) << name;
        EXPECT_EQ(lines.size(), 1u) << name;
    }

    Texture2D* gone = cache->addImage("pics/gone.png");
    ASSERT_NE(gone, nullptr);
    std::filesystem::remove(root_ + "pics/gone.png");
    lines.clear();
    ASSERT_EQ(gone->getPixels().size(), 4u * 2 * 4);
    EXPECT_TRUE(render_test::near(render_test::pixelOf(gone->getPixels(), 4, 0, 0), {0, 0, 0, 0}, 0));
    ASSERT_EQ(lines.size(), 1u) << "one line for a picture that no longer reads";
    EXPECT_NE(lines[0].find("gone.png"), std::string::npos) << lines[0];
}
