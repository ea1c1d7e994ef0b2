#pragma once
// Asynchronous HTTP(S). Transfers run on one background thread that drives
// every request in flight at once, so a slow server delays only its own
// requests. Completions come back through the director's scheduler: a request's
// call-back runs on the game thread at the start of a Scheduler::update after
// the transfer ended, never earlier and never on another thread.
//
// TLS peer and host name verification are always on. Redirects are not
// followed: a 3xx arrives as a response with its own headers. Requests speak
// HTTP/1.1 (also over TLS), so the header block keeps the names' case as the
// server wrote them.
#include <sys/types.h>

#include <memory>
#include <string>

#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace ve {

class HttpClient {
public:
    // Created on first use (on the game thread); joined at process exit. A
    // forked child gets a client of its own and never touches its parent's.
    static HttpClient* getInstance();
    // Stops the transfer thread and joins it, then completes every request
    // still in flight with a failure ("the HTTP client shut down") and drops
    // its call-back, so a request -> call-back -> requester cycle cannot
    // outlive the client. A request sent from one of those call-backs is
    // dropped the same way without a call. Game thread only (also at exit).
    static void destroyInstance();

    // Queues `request` (retained until its call-back has run). Game thread only.
    // The request's data is copied now; later changes to it do not matter.
    void send(HttpRequest* request);

    // Seconds, used by requests that set none (defaults 10 and 30).
    void setDefaultTimeouts(float connectSeconds, float totalSeconds);
    float getDefaultConnectTimeout() const { return connectTimeout_; }
    float getDefaultTotalTimeout() const { return totalTimeout_; }

    // Requests sent whose call-back has not run yet.
    std::size_t pendingCount() const;

    ~HttpClient();

private:
    HttpClient();
    void failPending();
    static void leaveParentsClient();
    static void respond(HttpClient* client, HttpRequest* request, bool succeeded, long code, std::string body,
                        std::string header, std::string error);
    struct Shared;
    class Worker;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<Worker> worker_;
    bool closing_ = false;
    pid_t owner_;  // the process that made it (and its transfer thread)
    float connectTimeout_ = 10, totalTimeout_ = 30;
};

} // namespace ve
