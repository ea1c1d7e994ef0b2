// The desktop player. makeApplication() is the one place that chooses what runs.
#include <cstdio>

#include "app/AppDelegate.h"
#include "desktop/Shell.h"

namespace {

ve::Application* makeApplication(const velvo::ShellOptions&) { return new AppDelegate(); }

} // namespace

int main(int argc, char** argv) {
    velvo::ShellOptions options;
    std::string error;
    if (!velvo::parseShellOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "velvo: %s\n%s", error.c_str(), velvo::shellUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(velvo::shellUsage().c_str(), stdout);
        return 0;
    }
    return velvo::runShell(options, VELVO_DEFAULT_RESOURCES, makeApplication);
}
