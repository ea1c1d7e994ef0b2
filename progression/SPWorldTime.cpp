/*
 * Keeps a world time taken from a web server's date and counted on by the scheduler in between. A
 * sync creates a request, which picks an endpoint by the retry count, cuts the date text out of
 * the reply's header and turns it into seconds. The outcome returns through the delegate methods:
 * a good reply sets the time, makes sure the tick runs and starts world timers that have not
 * begun, while either failure leads to another sync after a short delay. Time and device clock are
 * saved as a pair on departure, so the next launch has an estimate before the first reply.
 */
#include "progression/SPWorldTime.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include "core/SPUserDefault.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "platform/PlatformManager.h"
#include "widgets/SPTimers.h"

namespace {

constexpr const char* kTickKey = "world_time_tick";
constexpr const char* kSyncKey = "world_time_sync";
// Written together on departure and read together by init(), which needs both to work out how far
// the world time has moved on. Renaming either string would orphan the values already stored on
// devices.
constexpr const char* kWorldLeftKey = "world_timer_left_app";
constexpr const char* kLocalLeftKey = "local_timer_left_app";

// General-purpose public sites that answer every request with a "Date" header.
const std::array<const char*, 2> kDefaultEndpoints = {"https://www.wikipedia.org/", "https://www.debian.org/"};

std::vector<std::string>& endpointOverride() {
    static std::vector<std::string> urls;
    return urls;
}

// Month names in the order they are tried; each maps to its number.
struct MonthName {
    const char* name;
    const char* number;
};
constexpr std::array<MonthName, 12> kMonths = {{{"Apr", "4"}, {"Aug", "8"}, {"Dec", "12"}, {"Feb", "2"},
                                                {"Jan", "1"}, {"Jul", "7"}, {"Jun", "6"}, {"Mar", "3"},
                                                {"May", "5"}, {"Nov", "11"}, {"Oct", "10"}, {"Sep", "9"}}};

// `from` must not be empty, or the search would never run out of matches. Each search resumes
// behind the text just put in, so a replacement that contains `from` is not replaced again.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

long long deviceNow() { return SPTimers::deviceTime(); }

std::function<double()>& steadyClock() {
    static std::function<double()> clock;
    return clock;
}

// What the steady clock may fall short of the delay by: less than a frame.
constexpr double kSteadyTolerance = 0.001;

double steadyNow() {
    if (const auto& clock = steadyClock()) return clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ve::Scheduler& scheduler() { return *ve::Director::getInstance()->getScheduler(); }

} // namespace

// ---- SPWorldTimeRequest ------------------------------------------------------

SPWorldTimeRequest* SPWorldTimeRequest::create(int urlRetryCount) {
    auto* request = new SPWorldTimeRequest();
    request->urlRetryCount_ = urlRetryCount;
    request->autorelease();
    return request;
}

SPWorldTimeRequest::~SPWorldTimeRequest() {
    if (http_) http_->release();
}

std::string SPWorldTimeRequest::getParams() { return ""; }

std::string SPWorldTimeRequest::getUrl(int index) {
    const std::vector<std::string> urls = endpoints();
    return index >= 0 && index < static_cast<int>(urls.size()) ? urls[index] : "";
}

int SPWorldTimeRequest::getRequestType() { return static_cast<int>(ve::HttpRequest::Type::Post); }
SPWorldTimeDelegate* SPWorldTimeRequest::getDelegate() { return delegate_; }
void SPWorldTimeRequest::setDelegate(SPWorldTimeDelegate* delegate) { delegate_ = delegate; }
bool SPWorldTimeRequest::getDidGetResponse() { return didGetResponse_; }
void SPWorldTimeRequest::setDidGetResponse(bool got) { didGetResponse_ = got; }

void SPWorldTimeRequest::setEndpoints(const std::vector<std::string>& urls) { endpointOverride() = urls; }

std::vector<std::string> SPWorldTimeRequest::endpoints() {
    std::vector<std::string> urls(kDefaultEndpoints.begin(), kDefaultEndpoints.end());
    std::vector<std::string> given = endpointOverride();
    if (given.empty()) {
        if (const char* env = std::getenv("VELVO_TIME_URLS")) {
            std::stringstream in(env);
            // ",url1" splits into an empty entry and "url1", so the primary address stays and the
            // fallback is replaced; entries past the second are ignored.
            for (std::string url; std::getline(in, url, ',');) given.push_back(url);
        }
    }
    // Entries left out or empty keep the built-in address.
    for (std::size_t i = 0; i < urls.size() && i < given.size(); ++i)
        if (!given[i].empty()) urls[i] = given[i];
    return urls;
}

void SPWorldTimeRequest::performDataRequest() {
    sentUrl_ = getUrl(urlRetryCount_ < kRetriesBeforeFallback ? 0 : 1);
    if (http_) http_->release();
    http_ = ve::HttpRequest::create();
    http_->retain();
    http_->setRequestType(static_cast<ve::HttpRequest::Type>(getRequestType()));
    http_->setUrl(sentUrl_);
    http_->setRequestData(getParams());
    // The HTTP request holds this one until its completion has run.
    ve::RefPtr<SPWorldTimeRequest> self(this);
    http_->setResponseCallback([self](ve::HttpClient* client, ve::HttpResponse* response) {
        self->didReceiveData(client, response);
    });
    ve::HttpClient::getInstance()->send(http_);
}

void SPWorldTimeRequest::didReceiveData(ve::HttpClient* client, ve::HttpResponse* response) {
    // Breaks the cycle request -> HTTP request -> completion -> request.
    ve::RefPtr<SPWorldTimeRequest> keep(this);
    if (http_) {
        // Dropping the callback destroys the reference it holds to this request, which may be the
        // last one; `keep` holds the object until the method returns.
        http_->setResponseCallback({});
        http_->release();
        http_ = nullptr;
    }
    if (!delegate_) return;
    if (!response || !response->succeeded()) {
        delegate_->didNotReceiveDataFrom(this);
        return;
    }
    didGetResponse_ = true;
    const std::string text = dateTextFromHeader(response->getResponseHeader());
    if (text.empty() || !secondsFromDateText(text, time_)) {
        delegate_->didReceiveWrongDataFrom(this);
        return;
    }
    delegate_->didReceiveDataFrom(this, time_, splitWords(text));
}

std::string SPWorldTimeRequest::dateTextFromHeader(const std::string& block) {
    const std::size_t name = block.find("Date");
    if (name == std::string::npos) return "";
    const std::size_t colon = block.find(':', name);
    if (colon == std::string::npos) return "";
    const std::size_t lineEnd = block.find('\n', colon + 1);
    if (lineEnd == std::string::npos) return "";
    // For "Date: Sun, 06 Nov 1994 08:49:37 GMT" this takes everything behind the first colon. The
    // cuts below leave "06 Nov 1994 08:49:37", and the month swap turns that into "06 11 1994
    // 08:49:37".
    std::string text = block.substr(colon + 1, lineEnd - colon);

    // "Sun, 06 Nov 1994 08:49:37 GMT\r\n": drop the weekday, then everything
    // after the seconds.
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos) text = comma + 2 <= text.size() ? text.substr(comma + 2) : "";
    const std::size_t lastColon = text.rfind(':');
    if (lastColon != std::string::npos) text = text.substr(0, std::min(text.size(), lastColon + 3));

    for (const MonthName& month : kMonths) {
        const std::size_t at = text.find(month.name);
        if (at != std::string::npos && at > 0) {
            replaceAll(text, month.name, month.number);
            break;
        }
    }
    return text;
}

bool SPWorldTimeRequest::secondsFromDateText(const std::string& text, long long& seconds) {
    std::tm fields{};
    const char* end = strptime(text.c_str(), "%d %m %Y %H:%M:%S", &fields);
    if (!end) return false;
    // strptime stops behind the last field it matched; trailing white space is accepted, and any
    // other leftover makes the whole text invalid.
    for (; *end; ++end)
        if (!std::isspace(static_cast<unsigned char>(*end))) return false;
    // The record stays cleared apart from the parsed fields (no daylight
    // saving), so every reply is converted with the same offset.
    const int year = fields.tm_year + 1900;
    if (year < kEarliestYear || year > kLatestYear) return false;
    const std::time_t converted = std::mktime(&fields);
    if (converted == static_cast<std::time_t>(-1) || converted <= 0) return false;
    seconds = static_cast<long long>(converted);
    return true;
}

// ---- SPWorldTime ---------------------------------------------------------------

SPWorldTime* SPWorldTime::getInstance() {
    static SPWorldTime* instance = [] {
        auto* made = new SPWorldTime();
        // The world-synced timers read this service's time from now on.
        SPTimers::setWorldClock([made] { return static_cast<long>(made->get_time()); });
        return made;
    }();
    return instance;
}

SPWorldTime::~SPWorldTime() = default;

void SPWorldTime::init() {
    SPUserDefault& store = *SPUserDefault::getInstance();
    const long now = deviceNow();
    const long long localLeft = store.getInteger64ForKey(kLocalLeftKey, 0);
    const long long worldLeft = store.getInteger64ForKey(kWorldLeftKey, 0);
    // A departure without a known world time has nothing to restore: adding
    // the device gap to 0 would pass a few seconds off as a world time.
    if (localLeft > 0 && localLeft < now && worldLeft > 0) {
        // Leaving at world time 1000 with the device at 900 and starting at device time 960 gives
        // 960 + 1000 - 900 = 1060. A device clock set back past the departure fails the test above
        // and leaves the time to the sync.
        time_ = now + worldLeft - localLeft;
        scheduleTick();
    }
    sync(0);
}

// Ignores the elapsed time it is handed and adds exactly one second per call. The device clock is
// noted with each tick, so that application_become_active() can tell how long the ticks were
// stopped.
void SPWorldTime::update(float) {
    time_ += 1;
    timeLocal_ = deviceNow();
}

void SPWorldTime::scheduleTick() {
    // Called by init() and after each good reply; a second schedule would count two seconds for
    // every one.
    if (scheduler().isScheduled(kTickKey, this)) return;
    scheduler().schedule([this](float dt) { update(dt); }, this, 1.0f, ve::kRepeatForever, 0.0f, false, kTickKey);
}

void SPWorldTime::application_become_not_active() {
    SPUserDefault& store = *SPUserDefault::getInstance();
    store.setInteger64ForKey(kWorldLeftKey, time_);
    store.setInteger64ForKey(kLocalLeftKey, deviceNow());
}

void SPWorldTime::application_become_active() {
    const long long gap = deviceNow() - timeLocal_;
    // No tick yet, a device clock set back or unchanged, and a gap of a minute or more all fall
    // through to a sync. A gap of 30 just moves the time on by 30.
    if (timeLocal_ > 0 && gap >= 1 && gap <= 59) {
        time_ += gap;
        return;
    }
    sync(0);
}

void SPWorldTime::sync(float delay) {
    // Withdrawn at once, even for a delayed sync, so passed_timer_validation() answers false until
    // a new reply comes in.
    didSyncAfterBackground_ = false;
    if (scheduler().isScheduled(kSyncKey, this)) {
        scheduler().unschedule(kSyncKey, this);
    } else if (delay > 0) {
        scheduleDelayedSync(steadyNow() + delay, delay);
        return;
    }
    // The request is sent with or without a connection. Offline, isSyncing_ stays false, so
    // passed_timer_validation() may sync as soon as the connection is back.
    const bool connected = PlatformManager::isInternetConnection();
    isSyncing_ = connected;
    isTryingToSync_ = !connected;
    SPWorldTimeRequest* request = SPWorldTimeRequest::create(urlRetryCount_);
    request->setDelegate(this);
    request->performDataRequest();
}

void SPWorldTime::scheduleDelayedSync(double dueAt, float gameSeconds) {
    scheduler().schedule(
        [this, dueAt](float) {
            // In a window the game's clock keeps pace with the steady one, so
            // this waits at most a frame more; a headless run, hundreds of
            // times faster, waits here for real time to catch up.
            const double left = dueAt - steadyNow();
            // With the sync due at 102 and the steady clock at 100.5, 1.5 is left: the same due
            // time is scheduled again, to be looked at after 1.5 game seconds.
            if (left > kSteadyTolerance) {
                scheduleDelayedSync(dueAt, static_cast<float>(left));
                return;
            }
            sync(0);
        },
        this, 0.0f, 0, gameSeconds, false, kSyncKey);
}

void SPWorldTime::didReceiveDataFrom(SPWorldTimeRequest*, long long time, std::vector<std::string> words) {
    // The time is set before any timer starts, because the world timers read it through the clock
    // function, and the observer comes last, when all state is in place.
    time_ = time;
    didSyncAfterBackground_ = true;
    isSyncing_ = isTryingToSync_ = false;
    lastSyncDate_ = std::move(words);
    scheduleTick();
    SPTimers* timers = SPTimers::getInstance();
    for (const std::string& name : timers->worldTimers())
        if (timer_was_not_lauched(name)) timers->start(name);
    if (observer_) observer_->world_time_did_sync(time_);
}

// The syncing flag is cleared before the observer is told, so it sees the finished state, and the
// next try is planned last.
void SPWorldTime::failed() {
    isSyncing_ = false;
    if (observer_) observer_->world_time_did_fail();
    sync(kRetryDelay);
}

void SPWorldTime::didNotReceiveDataFrom(SPWorldTimeRequest*) { failed(); }

void SPWorldTime::didReceiveWrongDataFrom(SPWorldTimeRequest*) {
    // Only replies without a usable date count towards the fallback; a missing answer repeats the
    // same address. Sixteen such replies, with two seconds planned after each, add up to 32
    // seconds of delay before the fallback is used.
    urlRetryCount_ += 1;
    failed();
}

bool SPWorldTime::timer_was_not_lauched(const std::string& key) const {
    return SPTimers::getInstance()->getTimeStart(key) == 0;
}

bool SPWorldTime::passed_timer_validation(const std::string&, int, bool) {
    const bool synced = didSyncAfterBackground_;
    // A delayed retry that is still waiting is cancelled by this call and sent now; the answer
    // below remains the state from before it.
    if (!synced && PlatformManager::isInternetConnection() && !isSyncing_) sync(0);
    return synced;
}

// Leaves the steady clock and the endpoint override alone: both live outside the instance and keep
// what a test has set.
void SPWorldTime::resetForTests() {
    scheduler().unscheduleAllForTarget(this);
    time_ = timeLocal_ = 0;
    isSyncing_ = isTryingToSync_ = didSyncAfterBackground_ = false;
    urlRetryCount_ = 0;
    observer_ = nullptr;
    lastSyncDate_.clear();
}

void SPWorldTime::setSteadyClock(std::function<double()> clock) { steadyClock() = std::move(clock); }
