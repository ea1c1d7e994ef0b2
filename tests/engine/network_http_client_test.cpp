// The HTTP client against a real server on 127.0.0.1: answers, failures,
// delivery on the game thread only when the scheduler ticks, independence of
// requests in flight, and a clean shutdown.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "network_local_server.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ve::HttpClient;
using ve::HttpRequest;
using ve::HttpResponse;

namespace {

struct Outcome {
    bool done = false;
    bool succeeded = false;
    long code = -1;
    std::string body, header, error, tag;
    std::optional<std::string> date;
    std::thread::id thread;
    Clock::time_point at;
};

void tick() { ve::Director::getInstance()->getScheduler()->update(1.0f / 60.0f); }

// Ticks the game thread until `until` holds or `limit` passes; true when it held.
bool pumpUntil(const std::function<bool()>& until, std::chrono::milliseconds limit = 3000ms) {
    auto deadline = Clock::now() + limit;
    while (!until()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
        tick();
    }
    return true;
}

// Requests are written with designated initializers; the fields left out keep
// their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
struct Send {
    HttpRequest::Type type = HttpRequest::Type::Get;
    std::string url;
    std::string body;
    std::vector<std::string> headers;
    float connectTimeout = 1.0f, totalTimeout = 1.0f;
    std::string tag;
};

std::shared_ptr<Outcome> send(const Send& s) {
    auto outcome = std::make_shared<Outcome>();
    HttpRequest* request = HttpRequest::create();
    request->setRequestType(s.type);
    request->setUrl(s.url);
    request->setRequestData(s.body);
    request->setHeaders(s.headers);
    request->setTimeouts(s.connectTimeout, s.totalTimeout);
    request->setTag(s.tag);
    request->setResponseCallback([outcome](HttpClient*, HttpResponse* response) {
        outcome->done = true;
        outcome->succeeded = response->succeeded();
        outcome->code = response->getResponseCode();
        outcome->body = response->getResponseData();
        outcome->header = response->getResponseHeader();
        outcome->error = response->getErrorText();
        outcome->tag = response->getHttpRequest()->getTag();
        outcome->date = response->findHeader("date");
        outcome->thread = std::this_thread::get_id();
        outcome->at = Clock::now();
    });
    HttpClient::getInstance()->send(request);
    return outcome;
}

class HttpClientTest : public ::testing::Test {
protected:
    void TearDown() override {
        server.stop();
        HttpClient::destroyInstance();
        ve::AutoreleasePool::current().drain();
    }
    velvo_test::LocalHttpServer server;
};

TEST_F(HttpClientTest, ServerAnswersAreResponsesWhateverTheirStatus) {
    struct Case {
        const char* name;
        HttpRequest::Type type;
        std::string target, body;
        long code;
        std::string expectedBody;
    };
    const Case cases[] = {
        {"GET 200", HttpRequest::Type::Get, "/date", "", 200, "hello"},
        {"GET 404", HttpRequest::Type::Get, "/missing", "", 404, "no such page"},
        {"GET 500", HttpRequest::Type::Get, "/error", "", 500, "broken"},
        {"HEAD has no body", HttpRequest::Type::Head, "/date", "", 200, ""},
        {"POST sends body and headers", HttpRequest::Type::Post, "/echo", "a=1&b=2", 200, "POST /echo a=1&b=2|yes"},
        {"POST with an empty body", HttpRequest::Type::Post, "/echo", "", 200, "POST /echo |yes"},
    };
    for (const Case& c : cases) {
        auto outcome = send({.type = c.type, .url = server.url(c.target), .body = c.body, .headers = {"X-Test: yes"}});
        ASSERT_TRUE(pumpUntil([&] { return outcome->done; })) << c.name;
        EXPECT_TRUE(outcome->succeeded) << c.name << ": " << outcome->error;
        EXPECT_EQ(outcome->code, c.code) << c.name;
        EXPECT_EQ(outcome->body, c.expectedBody) << c.name;
        EXPECT_EQ(outcome->date.value_or("<none>"), velvo_test::LocalHttpServer::kDate) << c.name;
        EXPECT_TRUE(outcome->header.starts_with("HTTP/1.1 " + std::to_string(c.code) + " ")) << outcome->header;
        EXPECT_NE(outcome->header.find("\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n"), std::string::npos)
            << "the block is the text as sent: " << outcome->header;
        EXPECT_TRUE(outcome->error.empty()) << c.name;
    }
}

TEST_F(HttpClientTest, NoAnswerIsAFailureWithAReason) {
    velvo_test::LocalHttpServer stopped;
    std::string refusedUrl = stopped.url("/date");
    stopped.stop();

    struct Case {
        const char* name;
        std::string url;
        float totalTimeout;
        std::chrono::milliseconds atLeast, atMost;
    };
    const Case cases[] = {
        {"connection refused", refusedUrl, 1.0f, 0ms, 900ms},
        {"total timeout", server.url("/slow"), 0.5f, 450ms, 1500ms},
        {"name lookup fails", "http://no-such-host.invalid/", 1.0f, 0ms, 2500ms},
        {"scheme not allowed", "file:///etc/hostname", 1.0f, 0ms, 900ms},
        {"not an address", "http://[::1/", 1.0f, 0ms, 900ms},
    };
    for (const Case& c : cases) {
        auto sent = Clock::now();
        auto outcome = send({.url = c.url, .totalTimeout = c.totalTimeout});
        ASSERT_TRUE(pumpUntil([&] { return outcome->done; })) << c.name;
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(outcome->at - sent);
        EXPECT_FALSE(outcome->succeeded) << c.name;
        EXPECT_EQ(outcome->code, 0) << c.name;
        EXPECT_FALSE(outcome->error.empty()) << c.name;
        EXPECT_TRUE(outcome->body.empty()) << c.name;
        EXPECT_GE(took, c.atLeast) << c.name;
        EXPECT_LE(took, c.atMost) << c.name;
    }
}

TEST_F(HttpClientTest, CompletionWaitsForTheSchedulerAndRunsOnTheGameThread) {
    auto outcome = send({.url = server.url("/date")});
    auto deadline = Clock::now() + 2s;
    while (server.answered() < 1 && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(server.answered(), 1);
    std::this_thread::sleep_for(150ms);  // ample time for the transfer to end
    EXPECT_FALSE(outcome->done) << "a completion ran without a scheduler tick";
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 1u);

    tick();
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }, 1000ms));
    EXPECT_EQ(outcome->thread, std::this_thread::get_id());
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, RequestsInFlightCompleteIndependently) {
    // One request hangs until its timeout; twenty others are answered meanwhile,
    // each with its own answer.
    auto slow = send({.url = server.url("/slow"), .tag = "slow"});
    std::vector<std::shared_ptr<Outcome>> fast;
    for (int i = 0; i < 20; ++i) {
        std::string tag = std::to_string(i);
        fast.push_back(send({.type = HttpRequest::Type::Post, .url = server.url("/echo/" + tag), .body = tag, .tag = tag}));
    }
    auto allFastDone = [&] {
        for (auto& f : fast)
            if (!f->done) return false;
        return true;
    };
    ASSERT_TRUE(pumpUntil(allFastDone, 900ms));
    EXPECT_FALSE(slow->done) << "the slow request should still be in flight";
    for (int i = 0; i < 20; ++i) {
        std::string tag = std::to_string(i);
        EXPECT_TRUE(fast[i]->succeeded) << tag;
        EXPECT_EQ(fast[i]->tag, tag);
        EXPECT_EQ(fast[i]->body, "POST /echo/" + tag + " " + tag + "|") << tag;
    }
    ASSERT_TRUE(pumpUntil([&] { return slow->done; }, 2000ms));
    EXPECT_FALSE(slow->succeeded);
}

TEST_F(HttpClientTest, ShutdownFailsRequestsInFlightAndFreesThem) {
    ve::AutoreleasePool::current().drain();
    std::size_t baseline = ve::Ref::liveCount();
    auto outcome = send({.url = server.url("/slow"), .totalTimeout = 5.0f});
    ve::AutoreleasePool::current().drain();
    EXPECT_EQ(ve::Ref::liveCount(), baseline + 1) << "the client holds the request while in flight";

    auto started = Clock::now();
    HttpClient::destroyInstance();
    EXPECT_LT(Clock::now() - started, 1500ms) << "shutdown should not wait for the transfer to finish";
    EXPECT_EQ(ve::Ref::liveCount(), baseline);
    ASSERT_TRUE(outcome->done) << "every request in flight hears of the shutdown";
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_EQ(outcome->code, 0);
    EXPECT_NE(outcome->error.find("shut down"), std::string::npos) << outcome->error;

    // A new client works after the old one is gone.
    auto again = send({.url = server.url("/date")});
    ASSERT_TRUE(pumpUntil([&] { return again->done; }));
    EXPECT_EQ(again->code, 200);
}

// The way network time holds its requests: an object that retains the HTTP
// request, whose call-back holds the object. Left in flight at shutdown, the
// pair used to outlive everything.
TEST_F(HttpClientTest, ShutdownBreaksARequestCallBackRequesterCycle) {
    class Requester : public ve::Ref {
    public:
        ~Requester() override {
            if (http) http->release();
        }
        HttpRequest* http = nullptr;
    };
    ve::AutoreleasePool::current().drain();
    const std::size_t baseline = ve::Ref::liveCount();
    int failures = 0;
    {
        auto* requester = new Requester();
        requester->http = HttpRequest::create();
        requester->http->retain();
        requester->http->setUrl(server.url("/slow"));
        requester->http->setTimeouts(1.0f, 5.0f);
        ve::RefPtr<Requester> self(requester);
        requester->http->setResponseCallback([self, &failures](HttpClient*, HttpResponse* response) {
            failures += !response->succeeded();
            // A retry from inside the shutdown is dropped, never left hanging.
            HttpRequest* retry = HttpRequest::create();
            retry->setUrl("http://127.0.0.1:9/");
            retry->setResponseCallback([self](HttpClient*, HttpResponse*) {});
            HttpClient::getInstance()->send(retry);
        });
        HttpClient::getInstance()->send(requester->http);
        requester->release();
    }
    ve::AutoreleasePool::current().drain();
    EXPECT_GT(ve::Ref::liveCount(), baseline) << "the pair is alive while in flight";
    HttpClient::destroyInstance();
    ve::AutoreleasePool::current().drain();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(ve::Ref::liveCount(), baseline) << "the cycle was broken at shutdown";
}

TEST_F(HttpClientTest, ProcessExitWithARequestInFlightIsClean) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            send({.url = server.url("/slow"), .totalTimeout = 5.0f});
            ve::AutoreleasePool::current().drain();  // the client is the request's only holder now
            std::this_thread::sleep_for(50ms);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(HttpHeaderTest, FindsTheFirstLineByNameIgnoringCase) {
    const std::string block =
        "HTTP/1.1 200 OK\r\n"
        "date:   Tue, 15 Nov 1994 08:12:31 GMT  \r\n"
        "X-Dates: no\r\n"
        "Set-Cookie: a=1\r\n"
        "Set-Cookie: b=2\r\n"
        "Empty:\r\n"
        "\r\n";
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Date", "Tue, 15 Nov 1994 08:12:31 GMT"},
        {"DATE", "Tue, 15 Nov 1994 08:12:31 GMT"},
        {"Dat", std::nullopt},
        {"Dates", std::nullopt},
        {"set-cookie", "a=1"},
        {"Empty", ""},
        {"Location", std::nullopt},
        {"HTTP/1.1 200 OK", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ve::findHttpHeader(block, c.name), c.expected) << c.name;
}

} // namespace
