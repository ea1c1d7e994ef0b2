#pragma once
// The built player run as a separate process, the way a person or a script
// runs it: arguments, a few environment words, its output, log and status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/Shell.h"

namespace desktop_test {

const std::string kVelvo = VELVO_BINARY_DIR "/velvo";

// The command line `args` (without the program's name).
inline bool parse(std::vector<const char*> args, velvo::ShellOptions& options, std::string& error) {
    args.insert(args.begin(), "velvo");
    return velvo::parseShellOptions(int(args.size()), args.data(), options, error);
}

// Each command line is refused with a message that holds its `says`.
struct Refusal {
    std::vector<const char*> args;
    const char* says;
};
inline void expectRefused(const std::vector<Refusal>& cases) {
    for (const Refusal& c : cases) {
        velvo::ShellOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << "expected \"" << c.says << "\" in: " << error;
    }
}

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

// One line of a --trace file: "frame 240 menu score 0 ...".
struct TraceLine {
    unsigned frame = 0;
    std::string screen;
    std::string text;  // the whole line
};

inline TraceLine traceLine(const std::string& text) {
    TraceLine line;
    line.text = text;
    std::istringstream in(text);
    std::string word;
    in >> word >> line.frame >> line.screen;
    return line;
}

inline std::vector<TraceLine> readTrace(const std::string& path) {
    std::vector<TraceLine> lines;
    std::istringstream in(readWhole(path));
    for (std::string text; std::getline(in, text);) lines.push_back(traceLine(text));
    return lines;
}

// The summary line's figures, without who played ("autoplay: " or "play: ").
inline std::string summaryFigures(const std::string& output) {
    const auto colon = output.find(": levels ");
    return colon == std::string::npos ? "(no summary in: " + output + ")" : output.substr(colon + 2);
}

} // namespace desktop_test
