#pragma once
// Helpers for tests that run programs: a child process killed (and reaped)
// if still running when the test ends, and a virtual X display of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/EngineReset.h"

extern char** environ;

namespace velvo_test {

// A child process; killed (and reaped) if still running when this goes.
class Child {
public:
    // `extraEnv` words (VAR=value) come before the inherited environment, so
    // they win. Standard output goes to /dev/null unless `output` names a file.
    Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
          const std::string& output = "/dev/null") {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> env(extraEnv);
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    // Exit code, or -1 when it has not ended within `limit` (or died of a signal).
    int wait(std::chrono::milliseconds limit = kEventLimit) {
        int code = -1;
        waitUntil(
            [&] {
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
                exited_ = true;
                code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            },
            limit);
        return code;
    }
    bool running() {
        int status;
        if (exited_) return false;
        if (waitpid(pid_, &status, WNOHANG) == pid_) exited_ = true;
        return !exited_;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

// `name` as an executable in the usual folders, or "".
inline std::string findProgram(const std::string& name) {
    for (const char* folder : {"/usr/bin/", "/usr/local/bin/"})
        if (access((folder + name).c_str(), X_OK) == 0) return folder + name;
    return "";
}

// An X server of its own on a display number nobody uses, for as long as it
// lives. ready() is false when there is no Xvfb or it did not come up. The
// server picks the number itself (-displayfd), so tests starting displays at
// the same moment never race for one.
class VirtualDisplay {
public:
    VirtualDisplay() {
        const std::string xvfb = findProgram("Xvfb");
        if (xvfb.empty()) return;
        char numberFile[] = "/tmp/velvo_display_XXXXXX";
        const int fd = mkstemp(numberFile);
        if (fd < 0) return;
        close(fd);
        numberFile_ = numberFile;
        server_ = std::make_unique<Child>(
            std::vector<std::string>{xvfb, "-displayfd", "1", "-screen", "0", "640x960x24", "-nolisten", "tcp"},
            std::vector<std::string>{}, numberFile_);
        int display = -1;
        waitUntil([&] {
            std::ifstream in(numberFile_);
            return (in >> display) || !server_->running();
        });
        if (display < 0) return;
        name_ = ":" + std::to_string(display);
        const auto socket = "/tmp/.X11-unix/X" + std::to_string(display);
        waitUntil([&] { return std::filesystem::exists(socket) || !server_->running(); });
        ready_ = std::filesystem::exists(socket);
    }
    ~VirtualDisplay() {
        server_.reset();
        if (!numberFile_.empty()) std::remove(numberFile_.c_str());
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    bool ready() const { return ready_; }
    // ":91"
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<Child> server_;
    std::string numberFile_;
    std::string name_;
    bool ready_ = false;
};

} // namespace velvo_test
