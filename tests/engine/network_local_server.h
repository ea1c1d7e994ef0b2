#pragma once
// A tiny threaded HTTP/1.1 server on 127.0.0.1 for the client's tests: one
// thread accepts, one thread per connection answers and closes.
//
//   /date     200, a fixed "Date" header, body "hello"
//   /missing  404 (with a "Date" header)
//   /error    500
//   /slow     waits slowSeconds before answering 200 (cut short by stop())
//   /echo...  200, body "<METHOD> <target> <request body>|<X-Test header value>"
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velvo_test {

class LocalHttpServer {
public:
    static constexpr const char* kDate = "Sun, 06 Nov 1994 08:49:37 GMT";

    explicit LocalHttpServer(float slowSeconds = 3.0f);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Closes the listening socket and joins every thread; idempotent.
    void stop();

    int port() const { return port_; }
    std::string url(const std::string& target) const;
    // Requests whose answer has been written completely.
    int answered() const { return answered_.load(); }

private:
    void acceptLoop();
    void serve(int fd);
    bool waitSlow();

    int listenFd_ = -1;
    int port_ = 0;
    float slowSeconds_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> answered_{0};
    std::mutex mutex_;
    std::condition_variable stopSignal_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

} // namespace velvo_test
