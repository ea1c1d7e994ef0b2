#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <unistd.h>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

namespace ve {
namespace {

// What the transfer thread needs of a request: plain data only, so no
// reference-counted object is ever touched off the game thread.
struct Job {
    std::uint64_t id = 0;
    HttpRequest::Type type = HttpRequest::Type::Get;
    std::string url, body;
    std::vector<std::string> headers;
    long connectMs = 0, totalMs = 0;
};

struct Result {
    bool succeeded = false;
    long code = 0;
    std::string body, header, error;
};

long toMilliseconds(float seconds) {
    return std::max(1L, static_cast<long>(seconds * 1000.0f + 0.5f));
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<Result*>(user)->body.append(data, size * count);
    return size * count;
}

// Keeps the final response's block only: a provisional "100 Continue"
// response is dropped when the real status line arrives.
std::size_t appendHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* result = static_cast<Result*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) result->header.clear();
    result->header.append(line);
    return size * count;
}

} // namespace

// Game-thread state the posted completions reach through a shared handle, so a
// completion still queued in the scheduler after shutdown finds it and does
// nothing.
struct HttpClient::Shared {
    HttpClient* client = nullptr;  // null once the client is gone
    std::uint64_t nextId = 1;
    std::unordered_map<std::uint64_t, RefPtr<HttpRequest>> pending;

    void deliver(std::uint64_t id, Result result) {
        auto it = pending.find(id);
        if (it == pending.end() || !client) return;
        RefPtr<HttpRequest> request = std::move(it->second);
        pending.erase(it);
        HttpClient::respond(client, request.get(), result.succeeded, result.code, std::move(result.body),
                            std::move(result.header), std::move(result.error));
    }
};

class HttpClient::Worker {
public:
    Worker(std::shared_ptr<Shared> shared, Scheduler* scheduler)
        : shared_(std::move(shared)), scheduler_(scheduler), multi_(curl_multi_init()) {
        thread_ = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        curl_multi_cleanup(multi_);
    }

    void submit(Job job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(job));
        }
        curl_multi_wakeup(multi_);
    }

private:
    struct Transfer {
        Job job;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        Result result;
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    void run() {
        for (;;) {
            std::deque<Job> incoming;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) break;
                incoming.swap(queue_);
            }
            for (Job& job : incoming) start(std::move(job));
            int running = 0;
            curl_multi_perform(multi_, &running);
            collectFinished();
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        for (auto& [easy, transfer] : transfers_) release(*transfer);
        transfers_.clear();
    }

    void start(Job job) {
        auto transfer = std::make_unique<Transfer>();
        transfer->job = std::move(job);
        Transfer& t = *transfer;
        t.easy = curl_easy_init();
        if (!t.easy) {
            t.result.error = "could not start a transfer";
            post(t);
            return;
        }
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.job.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // HTTP/2 would hand over header names in lower case; callers read the
        // block as text and look for names as servers write them ("Date").
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.job.connectMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.job.totalMs);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "velvo");
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t.result);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, appendHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t.result);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        switch (t.job.type) {
        case HttpRequest::Type::Get: curl_easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
        case HttpRequest::Type::Head: curl_easy_setopt(e, CURLOPT_NOBODY, 1L); break;
        case HttpRequest::Type::Post:
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t.job.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t.job.body.c_str());
            break;
        }
        for (const std::string& line : t.job.headers) t.headers = curl_slist_append(t.headers, line.c_str());
        if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            t.result.error = "could not queue the transfer";
            post(t);
            release(t);
            return;
        }
        transfers_.emplace(e, std::move(transfer));
    }

    void collectFinished() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = transfers_.find(msg->easy_handle);
            if (it == transfers_.end()) continue;
            Transfer& t = *it->second;
            finish(t, msg->data.result);
            post(t);
            curl_multi_remove_handle(multi_, t.easy);
            release(t);
            transfers_.erase(it);
        }
    }

    static void finish(Transfer& t, CURLcode code) {
        long status = 0;
        if (code == CURLE_OK) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK && status > 0) {
            t.result.succeeded = true;
            t.result.code = status;
            return;
        }
        // A half-received answer is no answer: keep nothing that could be trusted.
        t.result = Result{};
        t.result.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
        if (code == CURLE_OK) t.result.error = "no status line in the answer";
    }

    void post(Transfer& t) {
        scheduler_->performFunctionInGameThread(
            [shared = shared_, id = t.job.id, result = std::move(t.result)]() mutable {
                shared->deliver(id, std::move(result));
            });
    }

    static void release(Transfer& t) {
        if (t.easy) curl_easy_cleanup(t.easy);
        if (t.headers) curl_slist_free_all(t.headers);
        t.easy = nullptr;
        t.headers = nullptr;
    }

    std::shared_ptr<Shared> shared_;
    Scheduler* scheduler_;
    CURLM* multi_;
    std::mutex mutex_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;  // transfer thread only
    std::thread thread_;
};

namespace {
HttpClient* s_instance = nullptr;
}

HttpRequest* HttpRequest::create() {
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

// A forked child has none of its parent's threads, and the transfer thread's
// lock may have been held by that thread when the child was made: the
// parent's client is left as it is (never touched, never freed) and the child
// makes its own. Joining or locking it would wait for ever.
void HttpClient::leaveParentsClient() {
    if (!s_instance || s_instance->owner_ == ::getpid()) return;
    (void)s_instance->worker_.release();
    s_instance = nullptr;
}

HttpClient* HttpClient::getInstance() {
    leaveParentsClient();
    if (!s_instance) {
        // The director (and its scheduler) must outlive the transfer thread,
        // so it is made first and the client is torn down before it at exit.
        Director::getInstance();
        static bool exitHookSet = false;
        if (!exitHookSet) {
            std::atexit([] { HttpClient::destroyInstance(); });
            exitHookSet = true;
        }
        s_instance = new HttpClient();
    }
    return s_instance;
}

void HttpClient::destroyInstance() {
    leaveParentsClient();
    HttpClient* client = s_instance;
    if (!client) return;
    client->closing_ = true;
    client->worker_.reset();
    client->failPending();
    s_instance = nullptr;
    delete client;
}

void HttpClient::failPending() {
    while (!shared_->pending.empty()) {
        auto it = shared_->pending.begin();
        RefPtr<HttpRequest> request = std::move(it->second);
        shared_->pending.erase(it);
        respond(this, request.get(), false, 0, "", "", "the HTTP client shut down");
        request->setResponseCallback({});
    }
}

HttpClient::HttpClient() : shared_(std::make_shared<Shared>()), owner_(::getpid()) {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    shared_->client = this;
    worker_ = std::make_unique<Worker>(shared_, Director::getInstance()->getScheduler());
}

HttpClient::~HttpClient() {
    closing_ = true;
    worker_.reset();
    failPending();
    shared_->client = nullptr;
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    if (closing_) {
        // Shutting down: nothing will ever answer, and the call-back may hold
        // the very object that sent it.
        request->setResponseCallback({});
        return;
    }
    Job job;
    job.id = shared_->nextId++;
    job.type = request->getRequestType();
    job.url = request->getUrl();
    job.body = request->getRequestData();
    job.headers = request->getHeaders();
    job.connectMs = toMilliseconds(request->getConnectTimeout() > 0 ? request->getConnectTimeout() : connectTimeout_);
    job.totalMs = toMilliseconds(request->getTotalTimeout() > 0 ? request->getTotalTimeout() : totalTimeout_);
    shared_->pending.emplace(job.id, RefPtr<HttpRequest>(request));
    worker_->submit(std::move(job));
}

void HttpClient::setDefaultTimeouts(float connectSeconds, float totalSeconds) {
    if (connectSeconds > 0) connectTimeout_ = connectSeconds;
    if (totalSeconds > 0) totalTimeout_ = totalSeconds;
}

std::size_t HttpClient::pendingCount() const { return shared_->pending.size(); }

void HttpClient::respond(HttpClient* client, HttpRequest* request, bool succeeded, long code, std::string body,
                         std::string header, std::string error) {
    auto* response = new HttpResponse();
    response->request_ = request;
    response->succeeded_ = succeeded;
    response->code_ = code;
    response->body_ = std::move(body);
    response->header_ = std::move(header);
    response->error_ = std::move(error);
    // A copy: the call-back may replace the request's own call-back (a retry).
    if (HttpRequest::Callback callback = request->getResponseCallback()) callback(client, response);
    response->release();
}

} // namespace ve
