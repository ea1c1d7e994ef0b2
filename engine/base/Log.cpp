/*
 * Formats a printf-style message into one string, then passes it to the installed sink or, with
 * none set, to stderr. Both functions share one state object, whose mutex guards the sink while it
 * is replaced or run.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace ve {

namespace {

struct LogState {
    std::mutex mutex;
    std::function<void(const std::string&)> sink;
};

LogState& state() {
    static LogState s;
    return s;
}

} // namespace

void log(const char* format, ...) {
    char small[512];
    std::string line;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so the second pass for long lines needs its own copy.
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        line = format;
    } else if (static_cast<size_t>(length) < sizeof small) {
        line.assign(small, static_cast<size_t>(length));
    } else {
        line.resize(static_cast<size_t>(length));
        // For a 600-character message the first pass returns 600, so line holds 600 and the size
        // 601 counts the terminator.
        std::vsnprintf(line.data(), line.size() + 1, format, copy);
    }
    va_end(copy);

    // Background threads (HTTP, texture decoding) log too; one line at a time.
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sink) {
        s.sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void setLogSink(std::function<void(const std::string& line)> sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sink = std::move(sink);
}

} // namespace ve
