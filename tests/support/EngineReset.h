#pragma once
// The engine's process-wide services put back to what a fresh launch finds, so
// that nothing one test (or one benchmark) did reaches the next: the director
// and its scheduler, resource roots and search paths, the writable folder and
// the settings store, the audio output, the shared random generator, the
// picture cache, HTTP requests still out. No test framework in here: a
// benchmark calls it as well as a fixture does (ServiceFixture.h).
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Types.h"

namespace ve {
class AudioRecord;
}

namespace velvo_test {

// How long a test waits for something it expects to happen: long enough for a
// loaded 2-core machine, short enough that a lost event fails instead of
// hanging the run.
inline constexpr std::chrono::seconds kEventLimit{30};

inline constexpr std::uint64_t kSeed = 20240611;

// The generated asset pack of this build.
const std::string& defaultResources();

struct ServiceOptions {
    ServiceOptions();  // resources: the generated pack

    std::vector<std::string> resourceRoots;
    ve::Size frameSize{450, 800};  // pixels, the director's own default
    float contentScale = 1.0f;
    std::uint64_t seed = kSeed;
    // Recording: silent, and a test can hear what played (ve::AudioRecord).
    ve::AudioEngine::Backend audio = ve::AudioEngine::Backend::Recording;
    // The shop state read again from the new folder (its delegate cleared), as
    // the game's first use of it does; that writes the starting items there,
    // which a test of the folder's own files may not want. Without it the
    // shop state is not touched at all.
    bool reloadShop = true;
};

// Checks `done` every millisecond, touching nothing else, until it holds or
// `limit` has gone by; true when it held. For what other threads or
// processes do on their own.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kEventLimit);

// Waits for a forked child to end, `limit` at most, and kills it when it has
// not (a child stuck on a lock its parent's threads held at the fork fails
// its test instead of hanging the run); true when it ended by itself, with
// its waitpid status in `status`.
bool waitForChild(pid_t child, int& status, std::chrono::milliseconds limit = kEventLimit);

// The same, running the game thread's queued work (no game time passing)
// between checks: for what other threads (HTTP, picture decoding, platform
// reports) post to the game thread.
bool runGameThreadUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kEventLimit);

// Lets every HTTP request still out deliver its completion (a request that
// holds itself until then would otherwise outlive the test); false when some
// were still out at the limit.
bool drainHttpRequests();
// Lets every picture the texture cache decodes in the background arrive (each
// arrival allocates on the game thread); false when some were still out.
bool drainPictureLoads();
// Waits until the background file writer has everything handed to it on disk
// (for a test that reads, removes or replaces a saved file itself); false when
// a write failed.
bool waitForFileWrites();

// Puts the engine services back as described above. `writableFolder` is an
// absolute folder, or empty for the environment's choice. Game thread only.
void resetEngineServices(const ServiceOptions& options, const std::string& writableFolder);

// A new empty folder under the temporary directory, removed with everything
// in it on destruction. Aborts with a message when none can be made.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Ends with '/'.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A fresh temporary writable folder with the services reset around it: once
// when made, and again when it goes (before the folder is removed), so that
// what follows finds no sound playing, no scene running and no folder of ours.
class ServiceScope {
public:
    using Reset = void (*)(const ServiceOptions& options, const std::string& writableFolder);
    ServiceScope(Reset reset, ServiceOptions options);
    ~ServiceScope();
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;

    const ServiceOptions& options() const { return options_; }
    // The writable folder; ends with '/'.
    const std::string& folder() const { return folder_.path(); }
    std::string inFolder(const std::string& name) const { return folder_.path() + name; }

private:
    TempFolder folder_;
    Reset reset_;
    ServiceOptions options_;
};

// The engine's services only: for what lies in engine/.
class EngineServices : public ServiceScope {
public:
    explicit EngineServices(ServiceOptions options = {}) : ServiceScope(&resetEngineServices, std::move(options)) {}
};

// What the recording output has heard since the reset (or the last clear());
// aborts with a message when another output was chosen, since a check of
// sounds that cannot hear any would pass for nothing.
ve::AudioRecord& audioRecord();

} // namespace velvo_test
