#pragma once
// What every harness shares: the engine's log kept quiet (each malformed
// input logs one line by design, and millions of them would drown the
// fuzzer's own report) and a check that stops the run on a broken promise.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"

namespace fuzz {

inline void quietLog() {
    static const bool once = [] {
        ve::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)once;
}

// A property the code promises for every input; a failure is a finding.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

} // namespace fuzz
