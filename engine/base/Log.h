#pragma once
// Plain-text log lines to stderr (and to a sink tests can capture).
#include <functional>
#include <string>

namespace ve {

// printf-style; a trailing newline is added.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink (nullptr restores stderr). Tests use it to assert on log lines.
void setLogSink(std::function<void(const std::string& line)> sink);

} // namespace ve
