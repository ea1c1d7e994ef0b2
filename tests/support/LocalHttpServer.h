#pragma once
// A small scripted HTTP/1.1 server on 127.0.0.1 for the tests of the HTTP
// client and of network time: one thread accepts, one thread per connection
// reads one request, answers as the test scripted it and waits for the client
// to hang up. Every request line is recorded.
//
// A target answers with its reply: status, the header lines as given, the
// body (none for HEAD), then Content-Length and "Connection: close". A reply
// may instead echo the request ("<METHOD> <target> <body>|<X-Test value>" as
// its body) or hold the request unanswered until release() or stop(). A
// target registered with a trailing '*' matches every target it begins.
// Unknown targets answer 404 with no Date and no body.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velvo_test {

class LocalHttpServer {
public:
    struct Reply {
        enum class Kind { Fixed, Echo, Held };
        int status = 200;
        // Whole lines, each ending in "\r\n" (or not, to test that).
        std::string headerLines;
        std::string body;
        Kind kind = Kind::Fixed;
    };

    // Listens on a free loopback port at once.
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void setReply(const std::string& target, Reply reply);
    // Status 200 with these header lines and no body.
    void setReply(const std::string& target, const std::string& headerLines) {
        setReply(target, Reply{200, headerLines, "", Reply::Kind::Fixed});
    }
    // Answers the held requests now, and any held target from now on at once.
    void release();
    // Closes the listening socket and every connection (held ones unanswered)
    // and joins every thread; idempotent.
    void stop();

    std::string url(const std::string& target) const;
    // "METHOD target" of every request received, oldest first.
    std::vector<std::string> requests() const;
    // Requests whose answer has been written completely.
    int answered() const { return answered_.load(); }
    // Requests being held unanswered right now.
    int held() const { return held_.load(); }
    // Connections the client closed after reading its answer.
    int hungUp() const { return hungUp_.load(); }

    // An address on which nothing listens (the port was bound and let go).
    static std::string refusingUrl();

private:
    void acceptLoop();
    void serve(int fd);
    Reply replyFor(const std::string& target) const;
    // Until release() or stop(); true when released.
    bool hold();
    void waitForHangUp(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    bool released_ = false;  // under mutex_
    std::atomic<int> answered_{0}, held_{0}, hungUp_{0};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

} // namespace velvo_test
