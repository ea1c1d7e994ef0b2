#pragma once
// The built player run as a separate process, the way a person or a script
// runs it: arguments, a few environment words, its output, log and status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace desktop_test {

const std::string kVelvo = VELVO_BINARY_DIR "/velvo";

struct Command {
    std::string output;  // standard output
    std::string log;     // standard error
    int status = -1;     // exit status; -1 when it did not exit normally
};

inline std::string readWhole(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Runs velvo with `arguments` (shell words) and `environment` (VAR=value
// words before the command); `logFile` receives standard error. Network time
// points at a closed local port and audio is silent, as in every test.
inline Command runVelvo(const std::string& arguments, const std::string& environment, const std::string& logFile) {
    const std::string line = "VELVO_AUDIO=silent VELVO_TIME_URLS='https://127.0.0.1:9/,https://127.0.0.1:9/' " +
                             environment + " '" + kVelvo + "' " + arguments + " 2>'" + logFile + "'";
    Command result;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.log = readWhole(logFile);
    return result;
}

} // namespace desktop_test
