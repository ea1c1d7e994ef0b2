#pragma once
// Helpers for tests of files and stores: captured log lines, whole-file reads
// and writes, and a child process killed at random moments. (Fresh folders
// and the service reset: support/.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/EngineReset.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/ServiceFixture.h"

// Clang tells of the address sanitizer through __has_feature, GCC through a macro.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELVO_TESTS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VELVO_TESTS_UNDER_ASAN)
#define VELVO_TESTS_UNDER_ASAN 1
#endif
#ifndef VELVO_TESTS_UNDER_ASAN
#define VELVO_TESTS_UNDER_ASAN 0
#endif

namespace velvo_test {

// Log lines written while it lives.
class LogCapture {
public:
    LogCapture() {
        ve::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { ve::setLogSink(nullptr); }
    std::size_t countContaining(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& line : lines) n += line.find(part) != std::string::npos;
        return n;
    }
    std::string all() const {
        std::string joined;
        for (const std::string& line : lines) joined += line + "\n";
        return joined;
    }
    std::vector<std::string> lines;
};

inline void writeFile(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Names in `folder` (not recursive), sorted.
inline std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Every atomic write from the moment it is made, in order, with a hold on
// them: made closed, it stops each write at its start until open() (or its
// end), so that a test can hand more over while one write is under way.
class WriteLog {
public:
    struct Write {
        std::string path, contents;
        std::thread::id thread;
    };

    explicit WriteLog(bool closed = false) : state_(std::make_shared<State>()) {
        state_->closed = closed;
        // The state is shared with the observer: a write may still be leaving
        // the hold when this goes.
        ve::FileUtils::getInstance()->observeWritesForTests(
            [state = state_](const std::string& path, const std::string& text) {
                std::unique_lock<std::mutex> lock(state->mutex);
                state->writes.push_back({path, text, std::this_thread::get_id()});
                state->changed.notify_all();
                state->changed.wait(lock, [&] { return !state->closed; });
            });
    }
    ~WriteLog() {
        open();
        ve::FileUtils::getInstance()->observeWritesForTests(nullptr);
    }
    WriteLog(const WriteLog&) = delete;
    WriteLog& operator=(const WriteLog&) = delete;

    // Waits (kEventLimit at most) until `count` writes have started.
    bool waitForWrites(std::size_t count) {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->changed.wait_for(lock, kEventLimit, [&] { return state_->writes.size() >= count; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->closed = false;
        state_->changed.notify_all();
    }
    std::vector<Write> writes() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->writes;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Write> writes;
        bool closed = false;
    };
    std::shared_ptr<State> state_;
};

// Runs `work` in a child process, which reports progress by writing whole
// numbers to `progress` (one per completed step) and never returns. The parent
// kills it with SIGKILL at a random moment after its first reported step, then
// hands the last number it saw to `check`. Repeated `rounds` times.
inline void killAtRandomMoments(int rounds, const std::function<void(int progress)>& work,
                                const std::function<void(int round, long lastReported)>& check) {
#if VELVO_TESTS_UNDER_ASAN
    // The address sanitizer's allocator (clang 14) is not made safe across
    // fork: a child forked while another thread of the test was inside
    // malloc waits for ever on the lock it inherited. These rounds run in the
    // plain build, where the C library's allocator is.
    GTEST_SKIP() << "forked children are killed at random moments in the plain build only";
#endif
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> delayMicros(0, 8000);
    for (int round = 0; round < rounds; ++round) {
        // The writer thread at rest before the fork: a child inherits no
        // thread but every lock, and one held mid-write (the allocator's
        // under the address sanitizer) would stop the child at its first use.
        ASSERT_TRUE(waitForFileWrites()) << "round " << round;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            work(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        // Reads whole reports ("<number>\n"): until the first one arrives
        // (`waitMillis` at most), or only what is already in the pipe.
        std::string pending;
        long lastReported = -1;
        auto drain = [&](int waitMillis) {
            char buffer[4096];
            for (;;) {
                pollfd ready{fds[0], POLLIN, 0};
                if (::poll(&ready, 1, lastReported < 0 ? waitMillis : 0) <= 0) return;
                ssize_t n = ::read(fds[0], buffer, sizeof buffer);
                if (n <= 0) return;
                pending.append(buffer, static_cast<std::size_t>(n));
                std::size_t newline;
                while ((newline = pending.find('\n')) != std::string::npos) {
                    lastReported = std::atol(pending.substr(0, newline).c_str());
                    pending.erase(0, newline + 1);
                }
            }
        };
        drain(int(std::chrono::milliseconds(kEventLimit).count()));  // the first step is complete
        if (lastReported < 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ::close(fds[0]);
            FAIL() << "round " << round << ": the child made no step within " << kEventLimit.count() << " s";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        drain(0);  // reports written before the kill
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
        check(round, lastReported);
        if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure()) return;
    }
}

// Writes one progress report from the child.
inline void reportProgress(int fd, long step) {
    std::string line = std::to_string(step) + "\n";
    if (::write(fd, line.data(), line.size()) < 0) ::_exit(1);
}

} // namespace velvo_test
