#include "support/EngineReset.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/audio/AudioRecord.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/TextureCache.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FileWriter.h"
#include "engine/platform/UserDefault.h"

namespace {

// The test program's own process, as opposed to a child it forks.
const pid_t kTestProcess = ::getpid();

} // namespace

// A child forked by a test inherits what the parent's other threads hold, but
// not those threads: the leak checker cannot scan their stacks at the child's
// exit and reports what only they pointed to as leaks. Children are judged by
// what they do; the test process itself is still checked.
extern "C" int __lsan_is_turned_off() { return ::getpid() != kTestProcess; }

namespace velvo_test {
namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "test support: %s\n", what);
    std::abort();
}

} // namespace

const std::string& defaultResources() {
    static const std::string pack = VELVO_DEFAULT_RESOURCES;
    return pack;
}

ServiceOptions::ServiceOptions() : resourceRoots{defaultResources()} {}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool waitForChild(pid_t child, int& status, std::chrono::milliseconds limit) {
    if (waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, limit)) return true;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
}

bool runGameThreadUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    ve::Scheduler* scheduler = ve::Director::getInstance()->getScheduler();
    return waitUntil(
        [&] {
            if (done()) return true;
            scheduler->update(0);
            return false;
        },
        limit);
}

bool waitForFileWrites() { return ve::FileWriter::forThisProcess().flushAll(); }

bool drainHttpRequests() {
    return runGameThreadUntil([] { return ve::HttpClient::getInstance()->pendingCount() == 0; });
}

bool drainPictureLoads() {
    return runGameThreadUntil([] { return ve::TextureCache::getInstance()->pendingAsyncCount() == 0; });
}

void resetEngineServices(const ServiceOptions& options, const std::string& writableFolder) {
    ve::setLogSink(nullptr);
    // Before the director drops the queued game-thread work, or completions
    // already posted would be lost and their requests never let go.
    drainHttpRequests();

    ve::Director* director = ve::Director::getInstance();
    director->end();  // scene, actions, schedules, listeners, pool, pictures; flushes the store
    // Nothing lands in the old folder after it is let go (or removed).
    waitForFileWrites();
    director->setRenderer(nullptr);
    director->startAnimation();
    director->getScheduler()->setTimeScale(1);
    director->setContentScaleFactor(options.contentScale);
    director->setFrameSize(options.frameSize);

    ve::AudioEngine::destroyInstance();
    ve::AudioEngine::setBackend(options.audio);

    ve::FileUtils* files = ve::FileUtils::getInstance();
    files->setWritablePath(writableFolder);
    files->setResourceRoots(options.resourceRoots);
    files->setSearchPaths({});
    files->clearMisses();
    ve::UserDefault::reset();

    ve::Random::seed(options.seed);
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velvo-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) fail("cannot make a temporary folder");
    path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ServiceScope::ServiceScope(Reset reset, ServiceOptions options) : reset_(reset), options_(std::move(options)) {
    reset_(options_, folder_.path());
}

ServiceScope::~ServiceScope() { reset_(options_, ""); }

ve::AudioRecord& audioRecord() {
    ve::AudioRecord* record = ve::AudioEngine::getInstance()->getRecord();
    if (!record) fail("sounds are checked, but the audio output is not the recording one");
    return *record;
}

} // namespace velvo_test
