#pragma once
// One HTTP request: method, address, body, extra headers, timeouts and the
// completion call-back. Made and read on the game thread only; the client hands
// a copy of its plain data to the transfer thread, never the object itself.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace ve {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    // The numbers are stable: stored request types refer to them (1 is POST).
    enum class Type { Get = 0, Post = 1, Head = 2 };

    // Runs on the game thread once the request is over, successful or not.
    // The response (and through it this request) is valid for the call only;
    // retain it to keep it.
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    // Autoreleased.
    static HttpRequest* create();

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    // http:// or https:// only; other schemes fail at send time.
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    // Body sent with POST (copied); ignored by GET and HEAD.
    void setRequestData(const std::string& body) { body_ = body; }
    const std::string& getRequestData() const { return body_; }
    // Whole header lines such as "Accept: text/plain".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getResponseCallback() const { return callback_; }
    // A free label the caller can read back from the response.
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    // Seconds; 0 or less takes the client's defaults. The connect limit covers
    // name lookup and connection; the total one the whole exchange.
    void setTimeouts(float connectSeconds, float totalSeconds) {
        connectTimeout_ = connectSeconds;
        totalTimeout_ = totalSeconds;
    }
    float getConnectTimeout() const { return connectTimeout_; }
    float getTotalTimeout() const { return totalTimeout_; }

protected:
    HttpRequest() = default;

private:
    Type type_ = Type::Get;
    std::string url_, body_, tag_;
    std::vector<std::string> headers_;
    Callback callback_;
    float connectTimeout_ = 0, totalTimeout_ = 0;
};

} // namespace ve
