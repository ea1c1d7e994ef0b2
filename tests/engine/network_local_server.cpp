/*
 * Runs a small HTTP server on the loopback address that gives canned or echoed answers. The
 * constructor opens the socket and starts an accept thread, which hands each connection to a
 * thread of its own; that thread reads one request, picks the answer by target, writes it and
 * closes. stop() raises a shared flag, then joins the accept thread before the connection threads.
 * One mutex guards the list of connection threads and also serves the wait behind slow answers.
 */
#include "network_local_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <strings.h>

namespace velvo_test {
namespace {

struct Answer {
    int code;
    const char* reason;
    std::string body;
};

// Compares without regard to case at each line break. The key starts with the break itself, so a
// name matches only at the start of a line. The head must end in a line break, which closes the
// last value; a header that is absent gives an empty string.
std::string headerValue(const std::string& head, const char* name) {
    std::size_t at = 0;
    std::string key = std::string("\r\n") + name + ":";
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        if (strncasecmp(head.c_str() + at, key.c_str(), key.size()) == 0) {
            std::size_t start = head.find_first_not_of(' ', at + key.size());
            return head.substr(start, head.find("\r\n", start) - start);
        }
        at += 2;
    }
    return {};
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has hung
// up into a false return instead of a SIGPIPE that could end the process.
bool writeAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

LocalHttpServer::LocalHttpServer(float slowSeconds) : slowSeconds_(slowSeconds) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which one, for url()
    // to use.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("local HTTP server could not listen");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() { stop(); }

void LocalHttpServer::stop() {
    // Only the first call does the work, so the destructor may follow an explicit stop().
    if (stopping_.exchange(true)) return;
    stopSignal_.notify_all();
    // Once the accept thread has ended, no connection can be added behind the swap below.
    acceptor_.join();
    ::close(listenFd_);
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The threads are joined outside the lock because one waking in waitSlow needs this mutex
        // to go on; holding it here would deadlock.
        connections.swap(connections_);
    }
    for (std::thread& t : connections) t.join();
}

std::string LocalHttpServer::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

void LocalHttpServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 20 ms limit brings the loop back to check stopping_ even when nobody connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

// True means the whole delay passed, false that the server is stopping.
bool LocalHttpServer::waitSlow() {
    std::unique_lock<std::mutex> lock(mutex_);
    auto wait = std::chrono::duration<float>(slowSeconds_);
    return !stopSignal_.wait_for(lock, wait, [this] { return stopping_.load(); });
}

void LocalHttpServer::serve(int fd) {
    std::string in;
    char buffer[4096];
    std::size_t headEnd;
    while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        in.append(buffer, static_cast<std::size_t>(n));
    }
    // Keeps the last header's line break, which headerValue relies on.
    std::string head = in.substr(0, headEnd + 2);
    std::size_t bodyLength = std::strtoul(headerValue(head, "Content-Length").c_str(), nullptr, 10);
    // The 4 skips the blank line's "\r\n\r\n". Without a Content-Length the length parses as 0 and
    // nothing more is read.
    while (in.size() < headEnd + 4 + bodyLength) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        in.append(buffer, static_cast<std::size_t>(n));
    }
    std::string body = in.substr(headEnd + 4, bodyLength);
    std::string method = head.substr(0, head.find(' '));
    std::size_t targetStart = method.size() + 1;
    // In "POST /echo HTTP/1.1" the target starts at 5 and the next space is at 10, giving "/echo".
    std::string target = head.substr(targetStart, head.find(' ', targetStart) - targetStart);

    Answer answer{200, "OK", "hello"};
    if (target == "/missing") answer = {404, "Not Found", "no such page"};
    else if (target == "/error") answer = {500, "Internal Server Error", "broken"};
    else if (target == "/slow" && !waitSlow()) return;
    else if (target.starts_with("/echo"))
        answer.body = method + " " + target + " " + body + "|" + headerValue(head, "X-Test");

    char status[96];
    std::snprintf(status, sizeof status, "HTTP/1.1 %d %s\r\n", answer.code, answer.reason);
    std::string out = std::string(status) + "Date: " + kDate + "\r\nContent-Type: text/plain\r\n" +
                      "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
    // A HEAD answer still states the length of the body it leaves out.
    if (method != "HEAD") out += answer.body;
    if (writeAll(fd, out)) ++answered_;
}

} // namespace velvo_test
