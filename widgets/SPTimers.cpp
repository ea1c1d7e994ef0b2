/*
 * Runs named countdown timers that outlive the process: the user-defaults store keeps one start
 * time per name, in seconds, and the remaining time is worked out from it on demand, so nothing
 * ticks. Names registered as world timers read the injected world clock, others the device clock.
 * Register a name before starting it, because start and remaining time must come from the same
 * clock.
 */
#include "widgets/SPTimers.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

#include "core/SPUserDefault.h"

namespace {

// A function-local static is built on first use, so a clock can be set even during static
// initialisation.
SPTimers::Clock& deviceClock() {
    static SPTimers::Clock clock;
    return clock;
}

SPTimers::Clock& worldClock() {
    static SPTimers::Clock clock;
    return clock;
}

SPUserDefault& store() { return *SPUserDefault::getInstance(); }

} // namespace

SPTimers* SPTimers::getInstance() {
    static SPTimers* instance = new SPTimers();
    return instance;
}

void SPTimers::setDeviceClock(Clock clock) { deviceClock() = std::move(clock); }

long long SPTimers::deviceTime() {
    const Clock& clock = deviceClock();
    return clock ? clock() : static_cast<long long>(std::time(nullptr));
}

void SPTimers::set_timer_sync_world(const std::string& name) { worldTimers_.push_back(name); }

bool SPTimers::is_timer_world(const std::string& name) const {
    return std::find(worldTimers_.begin(), worldTimers_.end(), name) != worldTimers_.end();
}

void SPTimers::setWorldClock(Clock clock) { worldClock() = std::move(clock); }

long long SPTimers::getWorldTime() const {
    const Clock& clock = worldClock();
    // Without a world clock the time is 0, so starting a world timer then stores the value that
    // means "not running".
    return clock ? clock() : 0;
}

long long SPTimers::getTime(const std::string& name) const {
    if (!name.empty() && is_timer_world(name)) return getWorldTime();
    return deviceTime();
}

void SPTimers::start(const std::string& name) { store().setInteger64ForKey(name, getTime(name)); }

void SPTimers::stop(const std::string& name) { store().setIntegerForKey(name, 0); }

long long SPTimers::getTimeStart(const std::string& name) const { return store().getInteger64ForKey(name, 0); }

bool SPTimers::timerExist(const std::string& name) const { return getTimeStart(name) != 0; }

// Moving the start later lengthens the countdown: start 1000, duration 60, now 1030 leaves 30;
// adding 20 leaves 50.
void SPTimers::increaseTime(const std::string& name, int seconds) {
    store().setInteger64ForKey(name, getTimeStart(name) + seconds);
}

int SPTimers::getTimeLeft(const std::string& name, int duration) const {
    const long long start = getTimeStart(name);
    if (start == 0) return 0;
    // Negative once overdue. A result of 0 can mean expiring now or not running; timerExist tells
    // them apart.
    const long long left = duration + start - getTime(name);
    return static_cast<int>(std::clamp<long long>(left, INT_MIN, INT_MAX));
}

std::string SPTimers::getTimeLeft(const std::string& name, int duration, int format) const {
    return getTimeString(getTimeLeft(name, duration), format);
}

std::string SPTimers::getTimeString(long seconds, int format) {
    // No caller shows a count below zero; an overdue timer reads as all zeros.
    const long s = std::max(0L, seconds);
    // 3725 seconds split into 1, 2 and 5: MM_SS drops the hour and gives 02:05, TOTAL_MM_SS folds
    // it in as 62:05.
    const long hours = s / 3600, minutes = (s / 60) % 60, secs = s % 60;
    char text[64] = "";
    switch (format) {
    case TIME_FORMAT_HH_MM_SS: std::snprintf(text, sizeof text, "%02li:%02li:%02li", hours, minutes, secs); break;
    case TIME_FORMAT_MM_SS: std::snprintf(text, sizeof text, "%02li:%02li", minutes, secs); break;
    case TIME_FORMAT_MM_SS_CC: std::snprintf(text, sizeof text, "%02li:%02li:%02li", minutes, secs, 0L); break;
    case TIME_FORMAT_SS: std::snprintf(text, sizeof text, "%02li", secs); break;
    case TIME_FORMAT_TOTAL_MM_SS: std::snprintf(text, sizeof text, "%02li:%02li", 60 * hours + minutes, secs); break;
    case TIME_FORMAT_HOURS: std::snprintf(text, sizeof text, "%01liH", hours); break;
    case TIME_FORMAT_MINUTES: std::snprintf(text, sizeof text, "%02liMIN", minutes); break;
    // An unknown format returns the empty initial text.
    default: break;
    }
    return text;
}
