// The desktop player. makeApplication() is the one place that chooses what runs.
#include <cstdio>
#include <memory>
#include <random>

#include "app/AppDelegate.h"
#include "bot/Autoplay.h"
#include "desktop/ListsDemo.h"
#include "desktop/Shell.h"
#include "engine/base/Director.h"
#include "platform/PlatformManager.h"
#include "platform/desktop/DesktopNativeHelper.h"

namespace {

// --autoplay: the bot plays for the whole process and sums it up at the end.
std::unique_ptr<Autoplay> autoplay;

ve::Application* makeApplication(const velvo::ShellOptions& options) {
    PlatformManager::registerDefaultHelper([] { return std::make_shared<DesktopNativeHelper>(); });
    if (options.demo == "lists") return velvo::createListsDemo();
    PlatformManager::configure({.fakeAds = options.fakeAds, .haptics = options.haptics, .headless = options.headless});
    if (options.autoplay) {
        BotSettings bot;
        bot.miss_chance = options.botMiss;
        bot.seed = options.seedGiven ? velvo::botSeed(options.seed) : velvo::botSeed(std::random_device{}());
        autoplay = std::make_unique<Autoplay>(bot);
        autoplay->attach();
    }
    return new AppDelegate();
}

} // namespace

int main(int argc, char** argv) {
    velvo::ShellOptions options;
    std::string error;
    if (!velvo::parseShellOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "velvo: %s\n%s", error.c_str(), velvo::shellUsage().c_str());
        return 2;
    }
    if (!options.demo.empty() && options.demo != "lists") {
        std::fprintf(stderr, "velvo: no demo called \"%s\" (there is: lists)\n", options.demo.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(velvo::shellUsage().c_str(), stdout);
        return 0;
    }
    // A bad replay is refused before anything runs or is written.
    if (!velvo::prepareReplay(options, error)) {
        std::fprintf(stderr, "velvo: %s\n", error.c_str());
        return 2;
    }
    const int code = velvo::runShell(options, VELVO_DEFAULT_RESOURCES, makeApplication);
    if (autoplay) {
        autoplay->detach();
        std::printf("%s\n", autoplay->summary().c_str());
    } else if (!options.recordFile.empty() || !options.replayFile.empty()) {
        // A played or replayed game sums up the same way, to compare the two.
        std::printf("%s\n", sessionSummary("play", ve::Director::getInstance()->getTotalFrames()).c_str());
    }
    return code;
}
