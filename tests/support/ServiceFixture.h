#pragma once
// The one base of every test fixture that touches a process-wide service:
// each test starts from a fresh process as far as the engine (or the game) can
// see it, in a temporary writable folder of its own, and leaves nothing
// running behind it. A fixture that wants other starting conditions (a screen
// size, a seed, other resources) says so in serviceOptions().
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/platform/FileUtils.h"
#include "support/EngineReset.h"
#include "support/ServiceReset.h"

namespace velvo_test {

template <class Services>
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { services_.emplace(serviceOptions()); }
    void TearDown() override { services_.reset(); }

    virtual ServiceOptions serviceOptions() const { return {}; }
    // Another launch from nothing within one test: a new folder, services reset.
    void renewServices() {
        services_.reset();
        services_.emplace(serviceOptions());
    }

    // The test's writable folder; ends with '/'.
    const std::string& folderPath() const { return services_->folder(); }
    std::string inFolder(const std::string& name) const { return services_->inFolder(name); }

private:
    std::optional<Services> services_;
};

// For what lies in engine/: the engine's services only.
using EngineServicesTest = ServicesTest<EngineServices>;
// For the game: the engine's services and the game's singletons.
using GameServicesTest = ServicesTest<GameServices>;

// Every picture and sound asked for was found.
inline void expectNoMissingAssets() {
    EXPECT_EQ(ve::FileUtils::getInstance()->getMisses(), std::vector<std::string>{}) << "missing assets";
}

} // namespace velvo_test
