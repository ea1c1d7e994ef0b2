/*
 * Answers HTTP requests from a table of canned header lines, on a thread of its own. The
 * constructor opens the listening socket before it starts that thread, which then polls, accepts
 * and answers one connection at a time. The reply table and the request log are shared with the
 * test's thread and guarded by one mutex. The destructor raises the stop flag, joins the thread
 * and only then closes the socket.
 */
#include "worldtime_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace worldtime_test {
namespace {

// A listening socket on a free loopback port; returns the port through `port`.
int listenOnLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the system to pick a free one; getsockname() below reads back which it
    // chose.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port = ntohs(at.sin_port);
    return fd;
}

} // namespace

ScriptedHttpServer::ScriptedHttpServer() {
    // The port is set before the thread starts and not changed afterwards, so url() reads it
    // without the lock.
    listenFd_ = listenOnLoopback(port_);
    thread_ = std::thread([this] { run(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    stopping_ = true;
    // Joining can take as long as the answer in progress; an idle thread sees the flag within
    // about 10 ms.
    thread_.join();
    ::close(listenFd_);
}

void ScriptedHttpServer::setReply(const std::string& target, const std::string& headerLines) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[target] = headerLines;
}

std::string ScriptedHttpServer::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

std::vector<std::string> ScriptedHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::string ScriptedHttpServer::refusingUrl() {
    int port = 0;
    ::close(listenOnLoopback(port));
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

void ScriptedHttpServer::run() {
    while (!stopping_) {
        pollfd ready{listenFd_, POLLIN, 0};
        // A timeout or an error leads back to the stop flag.
        if (::poll(&ready, 1, 10) <= 0) continue;
        int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        answer(fd);
        ::close(fd);
    }
}

void ScriptedHttpServer::answer(int fd) {
    // The requests carry no body that matters: the head is enough.
    std::string head;
    char buffer[2048];
    // The head may arrive in several pieces, so reading goes on until the blank line that ends it.
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 2000) <= 0) return;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string requestLine = head.substr(0, head.find("\r\n"));
    const std::size_t space = requestLine.find(' ');
    // In "POST /primary HTTP/1.1" the spaces are at 4 and 13, so 8 characters are taken from 5:
    // "/primary".
    const std::string target = requestLine.substr(space + 1, requestLine.find(' ', space + 1) - space - 1);

    std::string reply = "HTTP/1.1 404 Not Found\r\n";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Logged before the reply goes out, so a client that has its answer will find its request
        // listed.
        requests_.push_back(requestLine.substr(0, requestLine.rfind(' ')));
        auto it = replies_.find(target);
        if (it != replies_.end()) reply = "HTTP/1.1 200 OK\r\n" + it->second;
    }
    reply += "Content-Length: 0\r\nConnection: close\r\n\r\n";
    ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
}

} // namespace worldtime_test
