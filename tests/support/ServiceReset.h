#pragma once
// The game's process-wide services put back to what a fresh launch finds, on
// top of the engine's (EngineReset.h): the game state's carried values, the
// screen service and its skeleton cache, the shop state reloaded from the new
// folder, network time and its endpoints (a closed local port, so nothing
// reaches outside the machine), the named timers' clock, the platform façade's
// device, call-backs and listener, the rewarded videos' delegate. Like the
// engine's, free of any test framework so a benchmark can call it.
#include <string>
#include <vector>

#include "support/EngineReset.h"

namespace velvo_test {

// Where network time goes during tests: nothing listens there.
inline constexpr const char* kRefusedTimeUrl = "https://127.0.0.1:9/";

// Engine and game services. With an empty `writableFolder` the shop state is
// not reloaded: that would write its starting items into the environment's
// folder, which is the player's.
void resetGameServices(const ServiceOptions& options, const std::string& writableFolder);

class GameServices : public ServiceScope {
public:
    explicit GameServices(ServiceOptions options = {}) : ServiceScope(&resetGameServices, std::move(options)) {}
};

// The game's sounds the recording output has played since the reset or the
// last forgetSounds(), by the names the game plays them by ("voices/ev_x",
// see SoundDirector::fullSoundPath), oldest first, as often as each was
// played; only those starting with `prefix`.
std::vector<std::string> soundsHeard(const std::string& prefix = "");
void forgetSounds();

} // namespace velvo_test
