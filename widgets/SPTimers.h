#pragma once
// Named count-down timers that survive restarts. A timer is only its start
// time (seconds, 64 bits) stored under its name; 0 means not started. The time
// left is computed on demand from a duration the caller passes each time.
//
// A name registered with set_timer_sync_world takes its start and its "now"
// from the world clock (network time, which installs itself as that clock when
// it starts) instead of the device clock, so moving the device's clock cannot
// shorten it. While network time is unknown, or no world clock is installed,
// such a timer reads 0 as "now". Nothing runs in the background: callers poll.
// Game thread only.
#include <functional>
#include <string>
#include <vector>

// Text forms of a number of seconds (see getTimeString).
enum time_format : int {
    TIME_FORMAT_HH_MM_SS = 0,      // "01:02:05"
    TIME_FORMAT_MM_SS = 1,         // "02:05"
    TIME_FORMAT_MM_SS_CC = 2,      // "02:05:00" (hundredths, always 00)
    TIME_FORMAT_SS = 3,            // "05"
    TIME_FORMAT_TOTAL_MM_SS = 4,   // "62:05" (minutes not wrapped into hours)
    TIME_FORMAT_HOURS = 5,         // "1H"
    TIME_FORMAT_MINUTES = 6,       // "02MIN"
};

class SPTimers {
public:
    // Seconds since the epoch.
    using Clock = std::function<long long()>;

    // Made on first use, never destroyed.
    static SPTimers* getInstance();

    // The device clock every timer and network time read; null restores the
    // system clock. Tests inject their own.
    static void setDeviceClock(Clock clock);
    static long long deviceTime();
    // The trusted clock of the world-synced timers (seconds, 0 while unknown);
    // null: none, which reads as unknown.
    static void setWorldClock(Clock clock);

    // Appends to the world-synced list (not stored: registered at each launch).
    void set_timer_sync_world(const std::string& name);
    bool is_timer_world(const std::string& name) const;
    const std::vector<std::string>& worldTimers() const { return worldTimers_; }
    // Forgets every registration, as a new launch starts (tests).
    void clear_world_timers() { worldTimers_.clear(); }

    // Network time in seconds; 0 while unknown.
    long long getWorldTime() const;
    // World time for a registered non-empty name, else the device clock.
    long long getTime(const std::string& name) const;

    // Stores getTime(name) as the start (restarts a running timer).
    void start(const std::string& name);
    void stop(const std::string& name);
    long long getTimeStart(const std::string& name) const;
    bool timerExist(const std::string& name) const;
    void increaseTime(const std::string& name, int seconds);

    // 0 when not started; otherwise duration + start - now, negative once run
    // out (held within int).
    int getTimeLeft(const std::string& name, int duration) const;
    std::string getTimeLeft(const std::string& name, int duration, int format) const;
    // Empty for formats outside 0..6. Negative seconds print as "00" fields.
    static std::string getTimeString(long seconds, int format);

private:
    SPTimers() = default;
    std::vector<std::string> worldTimers_;
};
