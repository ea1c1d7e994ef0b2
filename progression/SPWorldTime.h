#pragma once
// Network time: a clock the player cannot move by changing the device's clock.
// It asks a public web server for its "Date" response header at launch, after
// failures and after long absences, and then counts seconds itself on the
// scheduler (so it stops while the application is in the background).
//
// The two endpoints are https addresses (a time that anyone on the path could
// rewrite would not be trusted); VELVO_TIME_URLS="url0,url1" replaces them.
// Everything runs on the game thread: ticks and delayed syncs are scheduler
// call-backs and the HTTP completion arrives there.
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace ve {
class HttpClient;
class HttpRequest;
class HttpResponse;
}

class SPWorldTimeRequest;

// Receiver of one request's outcome. Does nothing by default.
class SPWorldTimeDelegate {
public:
    virtual ~SPWorldTimeDelegate() = default;
    // `time`: the date as seconds (its fields read as local time); `words`:
    // the date text split at white space ("15", "11", "1994", "08:12:31").
    virtual void didReceiveDataFrom(SPWorldTimeRequest* request, long long time, std::vector<std::string> words) {}
    // No answer at all (refused, timed out, no network).
    virtual void didNotReceiveDataFrom(SPWorldTimeRequest* request) {}
    // An answer without a usable date.
    virtual void didReceiveWrongDataFrom(SPWorldTimeRequest* request) {}
};

// Optional observer of sync outcomes. Does nothing by default.
class SPWorldTimeSyncDelegate {
public:
    virtual ~SPWorldTimeSyncDelegate() = default;
    virtual void world_time_did_sync(long long time) {}
    virtual void world_time_did_fail() {}
};

// One request for the date. Holds itself (one reference) while in flight.
class SPWorldTimeRequest : public ve::Ref {
public:
    // Autoreleased.
    static SPWorldTimeRequest* create(int urlRetryCount);

    virtual ~SPWorldTimeRequest();
    // The request body: empty.
    virtual std::string getParams();
    // 0 primary, 1 fallback; other indexes answer "".
    virtual std::string getUrl(int index);
    // ve::HttpRequest::Type numbering (1 = POST).
    virtual int getRequestType();
    virtual SPWorldTimeDelegate* getDelegate();
    virtual void setDelegate(SPWorldTimeDelegate* delegate);
    virtual bool getDidGetResponse();
    virtual void setDidGetResponse(bool got);

    // Sends to endpoint 0 while the retry count given at creation is below 16,
    // endpoint 1 from then on.
    void performDataRequest();
    // The HTTP client's completion.
    void didReceiveData(ve::HttpClient* client, ve::HttpResponse* response);
    // The address the last performDataRequest used.
    const std::string& getSentUrl() const { return sentUrl_; }

    // Endpoint settings: VELVO_TIME_URLS when set, else the built-in pair;
    // setEndpoints overrides both (an empty list goes back to those).
    static void setEndpoints(const std::vector<std::string>& urls);
    static std::vector<std::string> endpoints();
    static constexpr int kRetriesBeforeFallback = 16;

    // The date text of a header block, cut to "06 11 1994 08:49:37" form
    // (month names replaced by numbers); "" when the block has no usable Date.
    static std::string dateTextFromHeader(const std::string& headerBlock);
    // Parses "%d %m %Y %H:%M:%S" as local time; false when the text does not
    // match or the date lies outside kEarliestYear..kLatestYear (a server's
    // clock that far off is as wrong as an unreadable header).
    static bool secondsFromDateText(const std::string& text, long long& seconds);
    static constexpr int kEarliestYear = 2020, kLatestYear = 2100;

protected:
    SPWorldTimeRequest() = default;

private:
    SPWorldTimeDelegate* delegate_ = nullptr;
    bool didGetResponse_ = false;
    int urlRetryCount_ = 0;
    ve::HttpRequest* http_ = nullptr;  // retained while sending
    long long time_ = 0;
    std::tm tm_{};
    std::string sentUrl_;
};

class SPWorldTime : public ve::Ref, public SPWorldTimeDelegate {
public:
    // Made on first use, never destroyed.
    static SPWorldTime* getInstance();

    virtual ~SPWorldTime();
    // Seconds since the epoch, in 64 bits all the way (dates past 2038).
    virtual long long getTime() const { return time_; }
    virtual void setTime(long long time) { time_ = time; }
    virtual long long getTime_local() const { return timeLocal_; }
    virtual void setTime_local(long long time) { timeLocal_ = time; }
    virtual bool getIsSyncing() const { return isSyncing_; }
    virtual void setIsSyncing(bool v) { isSyncing_ = v; }
    virtual bool getIsTryingToSync() const { return isTryingToSync_; }
    virtual void setIsTryingToSync(bool v) { isTryingToSync_ = v; }
    virtual bool getDidSyncAfterBackground() const { return didSyncAfterBackground_; }
    virtual void setDidSyncAfterBackground(bool v) { didSyncAfterBackground_ = v; }
    virtual int getUrlRetryCount() const { return urlRetryCount_; }
    virtual void setUrlRetryCount(int v) { urlRetryCount_ = v; }
    // Not owned; may be null.
    virtual SPWorldTimeSyncDelegate* getDelegate() const { return observer_; }
    virtual void setDelegate(SPWorldTimeSyncDelegate* d) { observer_ = d; }
    virtual const std::vector<std::string>& get_lastSyncDate() const { return lastSyncDate_; }
    virtual void set_lastSyncDate(const std::vector<std::string>& words) { lastSyncDate_ = words; }

    void didReceiveDataFrom(SPWorldTimeRequest* request, long long time, std::vector<std::string> words) override;
    void didNotReceiveDataFrom(SPWorldTimeRequest* request) override;
    void didReceiveWrongDataFrom(SPWorldTimeRequest* request) override;

    // Once at launch, after the world-synced timers are registered: restores
    // the time stored at the last departure, then syncs.
    void init();
    // The clock's tick, once a second on the scheduler.
    void update(float dt);
    // Background: stores the world time and the device clock.
    void application_become_not_active();
    // Foreground: a gap of 1..59 s is bridged with the device clock, anything
    // else syncs anew.
    void application_become_active();
    // Starts a sync now (delay 0 or a delayed one pending) or after `delay`
    // seconds: of the game's clock and of the steady clock both, so that a run
    // faster than real time (headless) still asks the servers no more often
    // than a player's device would.
    void sync(float delay);

    long long get_time() const { return time_; }
    bool time_available() const { return time_ != 0; }
    bool timer_was_not_lauched(const std::string& key) const;
    // Whether a reply with a date arrived since the latest sync began; when
    // not, and the device is connected with no request out, syncs now.
    bool passed_timer_validation(const std::string& key, int period, bool unused = false);

    // Seconds between retries after a failed request.
    static constexpr float kRetryDelay = 2.0f;

    // Forgets all state and cancels its schedules (tests).
    void resetForTests();
    // Seconds on a clock that only moves forward: the system's steady clock,
    // or this one while it is set (tests; an empty function restores it).
    static void setSteadyClock(std::function<double()> clock);

private:
    SPWorldTime() = default;
    void scheduleTick();
    // Schedules the delayed sync due at `dueAt` on the steady clock; it is
    // looked at after `gameSeconds` of game time.
    void scheduleDelayedSync(double dueAt, float gameSeconds);
    void failed();

    long long time_ = 0;
    long long timeLocal_ = 0;
    bool isSyncing_ = false;
    bool isTryingToSync_ = false;
    bool didSyncAfterBackground_ = false;
    int urlRetryCount_ = 0;
    SPWorldTimeSyncDelegate* observer_ = nullptr;
    std::vector<std::string> lastSyncDate_;
};
