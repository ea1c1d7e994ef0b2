/*
 * Runs a real socket server inside the test process. The accept thread hands each connection to a
 * thread of its own running serve(), which reads the request, records it, picks the reply, writes
 * it and then waits for the client to close. The scripted replies, the request list, the
 * connection threads and the release flag are shared under mutex_, while the counters and the stop
 * flag are atomic. Socket waits last 20 ms at a time, so that a thread sees stop() soon even when
 * its client stays silent.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace velvo_test {
namespace {

// A listening socket on a free loopback port; the port through `port`.
int listenOnLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero here, which lets the system choose a free one at bind; getsockname then
    // reads back which it was.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        throw std::runtime_error("the local HTTP server cannot listen on 127.0.0.1");
    port = ntohs(at.sin_port);
    return fd;
}

// Finds a header by its name in any letter case, with leading spaces dropped from the value:
// "\r\nx-test: 7\r\n" asked for "X-Test" gives "7". The name is matched together with the line
// break before it and the colon after it, so neither the request line nor a longer name can match.
// A missing header and an empty one both give an empty string.
std::string headerValue(const std::string& head, const char* name) {
    std::size_t at = 0;
    const std::string key = std::string("\r\n") + name + ":";
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        if (strncasecmp(head.c_str() + at, key.c_str(), key.size()) == 0) {
            const std::size_t start = head.find_first_not_of(' ', at + key.size());
            return head.substr(start, head.find("\r\n", start) - start);
        }
        at += 2;
    }
    return {};
}

const char* reasonOf(int status) {
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a client that
// has gone into an error here; otherwise SIGPIPE could end the whole test process.
bool writeAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads more of the request; false when the client went or the server stops.
bool readMore(int fd, std::string& in, const std::atomic<bool>& stopping) {
    char buffer[4096];
    for (;;) {
        if (stopping) return false;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 20);
        if (polled < 0) return false;
        if (polled == 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        in.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
}

} // namespace

LocalHttpServer::LocalHttpServer() {
    // The port is known before the thread starts, so url() holds as soon as the constructor
    // returns. A client that connects before the first accept waits in the listen queue.
    listenFd_ = listenOnLoopback(port_);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() { stop(); }

void LocalHttpServer::setReply(const std::string& target, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[target] = std::move(reply);
}

void LocalHttpServer::release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
    }
    wake_.notify_all();
}

void LocalHttpServer::stop() {
    // Only the first call tears down; a later one, such as the destructor's after an explicit
    // stop(), returns at once.
    if (stopping_.exchange(true)) return;
    wake_.notify_all();
    // With the acceptor joined first, no connection thread can be added after the list is taken
    // below.
    acceptor_.join();
    ::close(listenFd_);
    // The threads are moved out and joined without the lock, because serve() takes mutex_ itself
    // and a join under it could deadlock.
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connections.swap(connections_);
    }
    for (std::thread& t : connections) t.join();
}

std::string LocalHttpServer::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

std::vector<std::string> LocalHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::string LocalHttpServer::refusingUrl() {
    int port = 0;
    ::close(listenOnLoopback(port));
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

void LocalHttpServer::acceptLoop() {
    while (!stopping_) {
        pollfd ready{listenFd_, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        // A finished thread stays in the list until stop() joins it.
        connections_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

// An exact target wins over any pattern. Among patterns the first in map order wins, not the
// longest: for "/ab/x", "/a*" is met before "/ab*" because '*' sorts before letters. The reply is
// returned as a copy, so it stays valid if the script changes after the lock is gone.
LocalHttpServer::Reply LocalHttpServer::replyFor(const std::string& target) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto exact = replies_.find(target); exact != replies_.end()) return exact->second;
    for (const auto& [pattern, reply] : replies_)
        if (pattern.ends_with('*') && target.starts_with(pattern.substr(0, pattern.size() - 1))) return reply;
    return {404, "", "", Reply::Kind::Fixed};
}

bool LocalHttpServer::hold() {
    ++held_;
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return released_ || stopping_.load(); });
    --held_;
    // When both have happened, stopping wins over release and the request goes unanswered.
    return !stopping_;
}

// Bytes sent after the first request are read and dropped. Only an orderly close counts as a
// hang-up; a connection error ends the wait uncounted.
void LocalHttpServer::waitForHangUp(int fd) {
    char buffer[256];
    while (!stopping_) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 20);
        if (polled < 0) return;
        if (polled == 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) ++hungUp_;
        if (n <= 0) return;
    }
}

void LocalHttpServer::serve(int fd) {
    std::string in;
    std::size_t headEnd;
    while ((headEnd = in.find("\r\n\r\n")) == std::string::npos)
        if (!readMore(fd, in, stopping_)) return;
    // The line break after the last header is kept, since headerValue() needs it to find where
    // that value ends.
    const std::string head = in.substr(0, headEnd + 2);
    // Without a Content-Length the text is empty, strtoul gives 0 and no body is waited for.
    const std::size_t bodyLength = std::strtoul(headerValue(head, "Content-Length").c_str(), nullptr, 10);
    while (in.size() < headEnd + 4 + bodyLength)
        if (!readMore(fd, in, stopping_)) return;
    const std::string body = in.substr(headEnd + 4, bodyLength);
    // For "POST /a HTTP/1.1" the method is 4 characters long, the target starts at 5 and runs to
    // the next space, giving "/a".
    const std::string method = head.substr(0, head.find(' '));
    const std::size_t targetStart = method.size() + 1;
    const std::string target = head.substr(targetStart, head.find(' ', targetStart) - targetStart);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the reply is chosen, so a held request is already listed while it waits.
        requests_.push_back(method + " " + target);
    }

    Reply reply = replyFor(target);
    if (reply.kind == Reply::Kind::Held && !hold()) return;
    if (reply.kind == Reply::Kind::Echo) reply.body = method + " " + target + " " + body + "|" + headerValue(head, "X-Test");

    char status[64];
    std::snprintf(status, sizeof status, "HTTP/1.1 %d %s\r\n", reply.status, reasonOf(reply.status));
    std::string out = status + reply.headerLines + "Content-Length: " + std::to_string(reply.body.size()) +
                      "\r\nConnection: close\r\n\r\n";
    // A HEAD answer still states the length of the body it leaves out.
    if (method != "HEAD") out += reply.body;
    if (!writeAll(fd, out)) return;
    // Counted before the wait for the hang-up, so answered() can rise while the client still has
    // the connection open.
    ++answered_;
    waitForHangUp(fd);
}

} // namespace velvo_test
