#pragma once
// The outcome of one request, handed to its call-back on the game thread.
//
// succeeded() is about the exchange, not the status: it is true whenever a
// server answered with a status line, 404 and 500 included (check
// getResponseCode() or isStatusOk() for those). It is false when no answer
// came: refused connection, failed name lookup, timeout, TLS failure, bad
// address; getErrorText() then says why and the code is 0.
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Ref.h"
#include "engine/network/HttpRequest.h"

namespace ve {

class HttpResponse : public Ref {
public:
    // The request this answers (retained by the response).
    HttpRequest* getHttpRequest() const { return request_.get(); }

    bool succeeded() const { return succeeded_; }
    // The final response's status code; 0 when nothing was answered.
    long getResponseCode() const { return code_; }
    // 2xx.
    bool isStatusOk() const { return code_ >= 200 && code_ < 300; }
    // The body as received (empty for HEAD).
    const std::string& getResponseData() const { return body_; }
    // The final response's header block as sent, status line first, each line
    // ending in "\r\n" as the server wrote it.
    const std::string& getResponseHeader() const { return header_; }
    // Why the exchange failed; empty when it succeeded.
    const std::string& getErrorText() const { return error_; }

    // Value of the first header line named `name` (case-insensitive), without
    // the surrounding white space; nullopt when no such line.
    std::optional<std::string> findHeader(std::string_view name) const;

private:
    friend class HttpClient;
    HttpResponse() = default;

    RefPtr<HttpRequest> request_;
    bool succeeded_ = false;
    long code_ = 0;
    std::string body_, header_, error_;
};

// The same search on any header block.
std::optional<std::string> findHttpHeader(std::string_view headerBlock, std::string_view name);

} // namespace ve
