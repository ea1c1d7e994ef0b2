#pragma once
// A scripted HTTP server on 127.0.0.1 for the network-time tests: each target
// answers with the header lines the test gave it (status 200, no body), and
// every request line is recorded. Unknown targets answer 404 without a Date.
// One thread answers the connections one after another.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace worldtime_test {

class ScriptedHttpServer {
public:
    ScriptedHttpServer();
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    // `headerLines`: whole lines, each ending in "\r\n" (or not, to test that).
    void setReply(const std::string& target, const std::string& headerLines);
    std::string url(const std::string& target) const;
    // "METHOD target" of every request received, oldest first.
    std::vector<std::string> requests() const;

    // An address on which nothing listens (the port was bound and released).
    static std::string refusingUrl();

private:
    void run();
    void answer(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> replies_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace worldtime_test
