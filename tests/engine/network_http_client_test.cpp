// The HTTP client against a real server on 127.0.0.1: answers, failures,
// delivery on the game thread only when the scheduler ticks, independence of
// requests in flight, and a clean shutdown.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <unistd.h>

#include "engine/base/Director.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/ServiceFixture.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ve::HttpClient;
using ve::HttpRequest;
using ve::HttpResponse;
using velvo_test::LocalHttpServer;
using velvo_test::runGameThreadUntil;
using velvo_test::waitUntil;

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

constexpr const char* kDate = "Sun, 06 Nov 1994 08:49:37 GMT";

// Requests are written with designated initializers; the fields left out keep
// their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
struct Send {
    HttpRequest::Type type = HttpRequest::Type::Get;
    std::string url;
    std::string body;
    std::vector<std::string> headers;
    // Far beyond what a loaded machine needs: a test that wants a time-out sets its own.
    float connectTimeout = 60.0f, totalTimeout = 60.0f;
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

class HttpClientTest : public velvo_test::EngineServicesTest {
protected:
    void SetUp() override {
        velvo_test::EngineServicesTest::SetUp();
        using Kind = LocalHttpServer::Reply::Kind;
        const std::string head = std::string("Date: ") + kDate + "\r\nContent-Type: text/plain\r\n";
        server.setReply("/date", {200, head, "hello", Kind::Fixed});
        server.setReply("/missing", {404, head, "no such page", Kind::Fixed});
        server.setReply("/error", {500, head, "broken", Kind::Fixed});
        server.setReply("/echo*", {200, head, "", Kind::Echo});
        server.setReply("/hold", {200, head, "held", Kind::Held});
    }
    void TearDown() override {
        server.stop();
        HttpClient::destroyInstance();
        velvo_test::EngineServicesTest::TearDown();
    }
    // The server has the request on /hold and keeps it unanswered.
    bool holding(int requests = 1) {
        return waitUntil([&] { return server.held() == requests; });
    }
    LocalHttpServer server;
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
        ASSERT_TRUE(runGameThreadUntil([&] { return outcome->done; })) << c.name;
        EXPECT_TRUE(outcome->succeeded) << c.name << ": " << outcome->error;
        EXPECT_EQ(outcome->code, c.code) << c.name;
        EXPECT_EQ(outcome->body, c.expectedBody) << c.name;
        EXPECT_EQ(outcome->date.value_or("<none>"), kDate) << c.name;
        EXPECT_TRUE(outcome->header.starts_with("HTTP/1.1 " + std::to_string(c.code) + " ")) << outcome->header;
        EXPECT_NE(outcome->header.find("\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n"), std::string::npos)
            << "the block is the text as sent: " << outcome->header;
        EXPECT_TRUE(outcome->error.empty()) << c.name;
    }
}

TEST_F(HttpClientTest, NoAnswerIsAFailureWithAReason) {
    // Refusals and bad addresses fail on their own long before their time-out
    // (minutes) could; only the held request fails by its time-out, while the
    // server still holds it unanswered.
    struct Case {
        const char* name;
        std::string url;
        float timeout;
        bool timesOut;
    };
    const Case cases[] = {
        {"connection refused", LocalHttpServer::refusingUrl(), 120.0f, false},
        {"total time-out", server.url("/hold"), 0.5f, true},
        // A resolver that cannot be reached fails by the time-out instead: a failure all the same.
        {"name lookup fails", "http://no-such-host.invalid/", 10.0f, false},
        {"scheme not allowed", "file:///etc/hostname", 120.0f, false},
        {"not an address", "http://[::1/", 120.0f, false},
    };
    for (const Case& c : cases) {
        const auto sent = Clock::now();
        auto outcome = send({.url = c.url, .connectTimeout = c.timeout, .totalTimeout = c.timeout});
        ASSERT_TRUE(runGameThreadUntil([&] { return outcome->done; })) << c.name;
        EXPECT_FALSE(outcome->succeeded) << c.name;
        EXPECT_EQ(outcome->code, 0) << c.name;
        EXPECT_FALSE(outcome->error.empty()) << c.name;
        EXPECT_TRUE(outcome->body.empty()) << c.name;
        if (c.timesOut) {
            EXPECT_GE(outcome->at - sent, std::chrono::duration<float>(c.timeout)) << c.name << ": not before its time-out";
            EXPECT_EQ(server.held(), 1) << c.name << ": the client gave up, not the server";
        }
    }
}

TEST_F(HttpClientTest, CompletionWaitsForTheSchedulerAndRunsOnTheGameThread) {
    auto first = send({.url = server.url("/date")});
    // The client read the whole answer and let the connection go; a request
    // sent after that reaching the server means the transfer thread has been
    // round its loop since, so the first completion is posted by then.
    ASSERT_TRUE(waitUntil([&] { return server.hungUp() == 1; })) << "the first transfer never ended";
    auto second = send({.url = server.url("/echo/second")});
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; })) << "the second request never arrived";
    EXPECT_FALSE(first->done) << "a completion ran without a scheduler tick";
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 2u);

    ASSERT_TRUE(runGameThreadUntil([&] { return first->done && second->done; }));
    EXPECT_EQ(first->thread, std::this_thread::get_id());
    EXPECT_EQ(second->thread, std::this_thread::get_id());
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, RequestsInFlightCompleteIndependently) {
    // One request is held by the server; twenty others are answered
    // meanwhile, each with its own answer.
    auto held = send({.url = server.url("/hold"), .tag = "held"});
    ASSERT_TRUE(holding());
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
    ASSERT_TRUE(runGameThreadUntil(allFastDone));
    EXPECT_FALSE(held->done) << "the held request is still in flight";
    for (int i = 0; i < 20; ++i) {
        std::string tag = std::to_string(i);
        EXPECT_TRUE(fast[i]->succeeded) << tag;
        EXPECT_EQ(fast[i]->tag, tag);
        EXPECT_EQ(fast[i]->body, "POST /echo/" + tag + " " + tag + "|") << tag;
    }
    server.release();
    ASSERT_TRUE(runGameThreadUntil([&] { return held->done; }));
    EXPECT_TRUE(held->succeeded) << held->error;
    EXPECT_EQ(held->tag, "held");
    EXPECT_EQ(held->body, "held");
}

TEST_F(HttpClientTest, ShutdownFailsRequestsInFlightAndFreesThem) {
    ve::AutoreleasePool::current().drain();
    std::size_t baseline = ve::Ref::liveCount();
    // Held by the server, with a time-out far beyond the wait below: only a
    // shutdown that abandons the transfer returns within that wait.
    auto outcome = send({.url = server.url("/hold"), .totalTimeout = float(4 * velvo_test::kEventLimit.count())});
    ASSERT_TRUE(holding());
    ve::AutoreleasePool::current().drain();
    EXPECT_EQ(ve::Ref::liveCount(), baseline + 1) << "the client holds the request while in flight";

    auto started = Clock::now();
    HttpClient::destroyInstance();
    EXPECT_LT(Clock::now() - started, velvo_test::kEventLimit) << "shutdown waited for the transfer";
    EXPECT_EQ(server.answered(), 0) << "the server never answered it";
    EXPECT_EQ(ve::Ref::liveCount(), baseline);
    ASSERT_TRUE(outcome->done) << "every request in flight hears of the shutdown";
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_EQ(outcome->code, 0);
    EXPECT_NE(outcome->error.find("shut down"), std::string::npos) << outcome->error;

    // A new client works after the old one is gone.
    auto again = send({.url = server.url("/date")});
    ASSERT_TRUE(runGameThreadUntil([&] { return again->done; }));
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
            send({.url = server.url("/hold")});
            ve::AutoreleasePool::current().drain();  // the client is the request's only holder now
            if (!holding()) std::exit(4);            // the transfer is under way
            std::filesystem::remove_all(folderPath());  // exit skips the fixture's clean-up
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

// A forked child has none of its parent's threads: its requests go through a
// transfer thread of its own (the parent's would never answer them), and its
// clean exit does not wait on the parent's.
TEST_F(HttpClientTest, AForkedChildSendsThroughAClientOfItsOwn) {
    send({.url = server.url("/date")});  // the parent's transfer thread is running
    ASSERT_TRUE(runGameThreadUntil([] { return HttpClient::getInstance()->pendingCount() == 0; }));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::shared_ptr<Outcome> outcome = send({.url = server.url("/date")});
        const bool answered = runGameThreadUntil([&] { return outcome->done; });
        std::exit(answered && outcome->body == "hello" ? 0 : 1);
    }
    int status = -1;
    ASSERT_TRUE(velvo_test::waitForChild(child, status)) << "the child never ended";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
