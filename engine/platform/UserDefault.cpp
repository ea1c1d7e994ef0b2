#include "engine/platform/UserDefault.h"

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pugixml.hpp>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/StoreText.h"

namespace ve {

namespace {

constexpr const char* kFileName = "UserDefault.xml";

std::string formatFloat(float value) {
    char buffer[64];
    // Nine significant digits bring every float back exactly.
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

} // namespace

// Everything the writer thread touches lives here, behind one mutex: the
// committed changes waiting for it, its own copy of the values and the
// generations that say what reached the disk. The game thread only ever holds
// the mutex for a swap of two vectors, never across a file operation.
class UserDefault::Writer {
public:
    Writer() : thread_([this] { run(); }) {}

    ~Writer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // After a load: the values now on disk (or none), and where they live.
    void restart(const std::string& path, const std::map<std::string, std::string>& values) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return !writing_; });
        path_ = path;
        values_ = values;
        inboxCount_ = 0;
        written_ = committed_;
        failing_ = false;
    }

    // Takes the game thread's changes; its vector comes back with the
    // previous batch's strings, capacity and all.
    void hand(std::vector<Change>& changes, std::size_t& count) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (inboxCount_ == 0) {
                inbox_.swap(changes);
                inboxCount_ = count;
            } else {
                // The writer has not taken the last batch yet (it is writing
                // or waiting to coalesce): merge by key, so that the batch
                // holds each key once however many frames go by.
                for (std::size_t i = 0; i < count; ++i) {
                    const Change& change = changes[i];
                    std::size_t at = 0;
                    while (at < inboxCount_ && inbox_[at].key != change.key) ++at;
                    if (at == inboxCount_) {
                        if (inboxCount_ == inbox_.size()) inbox_.push_back(Change::slot());
                        inbox_[inboxCount_++].key.assign(change.key);
                    }
                    inbox_[at].value.assign(change.value);
                    inbox_[at].erased = change.erased;
                }
            }
            count = 0;
            ++committed_;
        }
        wake_.notify_one();
    }

    // Waits for a write attempt that covers everything committed so far;
    // true when it succeeded.
    bool waitWritten() {
        std::unique_lock<std::mutex> lock(mutex_);
        const std::uint64_t target = committed_;
        if (written_ >= target) return true;
        const std::uint64_t after = attempts_;
        urgent_ = true;
        wake_.notify_one();
        done_.wait(lock, [&] { return written_ >= target || lastFailedAttempt_ > after; });
        return written_ >= target;
    }

    // Drops whatever has not been written (a reset after a failing stretch).
    void forget() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return !writing_; });
        inboxCount_ = 0;
        written_ = committed_;
        failing_ = false;
    }

    bool pending() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return written_ != committed_;
    }

private:
    using Clock = std::chrono::steady_clock;

    static Clock::duration seconds(double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    }

    void apply(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const Change& change = work_[i];
            if (change.erased) values_.erase(change.key);
            else values_[change.key].assign(change.value);
        }
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        Clock::time_point readyAt = Clock::now();
        for (;;) {
            const bool waiting = written_ != committed_;
            if (stopping_ && (!waiting || lastFailedGeneration_ == committed_)) return;
            if (!waiting) {
                wake_.wait(lock);
                continue;
            }
            // Changes that arrive close together go out in one write.
            if (!urgent_ && !stopping_ && Clock::now() < readyAt) {
                wake_.wait_until(lock, readyAt);
                continue;
            }
            work_.swap(inbox_);
            const std::size_t count = inboxCount_;
            inboxCount_ = 0;
            const std::uint64_t generation = committed_;
            const std::uint64_t attempt = ++attempts_;
            const std::string path = path_;
            urgent_ = false;
            writing_ = true;
            lock.unlock();

            apply(count);
            std::string error;
            // A second copy on the same folder runs without saving: its
            // changes are dropped here rather than retried for ever.
            FileUtils* files = FileUtils::getInstance();
            const bool saved = files->isRefusedForAnotherCopy(path) ||
                               files->writeFileAtomically(path, serialiseStore(values_), &error);

            lock.lock();
            writing_ = false;
            if (saved) {
                written_ = generation;
                if (failing_) log("settings store written again");
                failing_ = false;
                readyAt = Clock::now() + seconds(kCoalesceSeconds);
            } else {
                // Stays pending: the values already hold the batch, so the
                // next attempt writes it with whatever came after.
                if (!failing_) log("settings store not written: %s", error.c_str());
                failing_ = true;
                lastFailedAttempt_ = attempt;
                lastFailedGeneration_ = generation;
                readyAt = Clock::now() + seconds(kRetrySeconds);
            }
            done_.notify_all();
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<Change> inbox_, work_;
    std::size_t inboxCount_ = 0;
    std::map<std::string, std::string> values_;  // the writer's copy; only while writing_ or locked
    std::string path_;
    std::uint64_t committed_ = 0, written_ = 0, attempts_ = 0, lastFailedAttempt_ = 0, lastFailedGeneration_ = 0;
    bool writing_ = false, urgent_ = false, stopping_ = false, failing_ = false;
    std::thread thread_;
};

UserDefault::UserDefault() {
    // Made first, so that it outlives the writer's last write at exit.
    FileUtils::getInstance();
}

UserDefault::~UserDefault() {
    if (!writer_ || writerPid_ != ::getpid()) return;
    flush();
    delete writer_;
}

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

UserDefault::Writer& UserDefault::writer() {
    // A forked child has none of its parent's threads: the parent's writer is
    // left alone (its mutex may be held by a thread that does not exist here).
    if (!writer_ || writerPid_ != ::getpid()) {
        writer_ = new Writer();
        writerPid_ = ::getpid();
    }
    return *writer_;
}

void UserDefault::reset() {
    UserDefault* store = getInstance();
    if (store->writer_ && store->writerPid_ == ::getpid()) {
        store->writer_->waitWritten();
        store->writer_->forget();
    }
    store->values_.clear();
    store->changeCount_ = 0;
    store->loaded_ = false;
}

void UserDefault::load() {
    if (loaded_) return;
    loaded_ = true;
    values_.clear();
    changeCount_ = 0;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->getWritablePath() + kFileName;
    std::string text, why;
    if (files->readWritableFile(path, text) && !parseStore(text, values_, why)) {
        values_.clear();
        std::string kept = files->keepAsCorrupt(path);
        log("settings store %s unreadable (%s); kept as %s, starting empty", path.c_str(), why.c_str(),
            kept.empty() ? "(not moved)" : kept.c_str());
    }
    writer().restart(path, values_);
}

const std::string* UserDefault::find(const std::string& key) {
    load();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void UserDefault::record(const std::string& key, const std::string* value) {
    if (changeCount_ == changes_.size()) changes_.push_back(Change::slot());
    Change& change = changes_[changeCount_++];
    change.key.assign(key);
    change.erased = value == nullptr;
    if (value) change.value.assign(*value);
}

void UserDefault::put(const std::string& key, const std::string& text) {
    load();
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(key, text).first;
    else if (it->second == text) return;
    else it->second.assign(text);
    record(key, &it->second);
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const std::string* text = find(key);
    return text ? *text == "true" || *text == "1" : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const std::string* text = find(key);
    return text ? saturatedInt(text->c_str()) : defaultValue;
}

long long UserDefault::getInteger64ForKey(const std::string& key, long long defaultValue) {
    const std::string* text = find(key);
    return text ? saturatedInt64(text->c_str()) : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    const std::string* text = find(key);
    return text ? std::strtof(text->c_str(), nullptr) : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const std::string* text = find(key);
    return text ? *text : defaultValue;
}

const std::string* UserDefault::peekStringForKey(const std::string& key) { return find(key); }

bool UserDefault::hasKey(const std::string& key) { return find(key) != nullptr; }

void UserDefault::setBoolForKey(const std::string& key, bool value) { put(key, value ? "true" : "false"); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { setInteger64ForKey(key, value); }

void UserDefault::setInteger64ForKey(const std::string& key, long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", value);
    // A thread-local scratch string keeps the frame free of allocations.
    static thread_local std::string scratch;
    scratch.assign(text);
    put(key, scratch);
}

void UserDefault::setFloatForKey(const std::string& key, float value) { put(key, formatFloat(value)); }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) { put(key, value); }

void UserDefault::deleteValueForKey(const std::string& key) {
    load();
    if (values_.erase(key) > 0) record(key, nullptr);
}

bool UserDefault::isDirty() const {
    return changeCount_ > 0 || (writer_ && writerPid_ == ::getpid() && writer_->pending());
}

void UserDefault::commit() {
    if (changeCount_ == 0) return;
    writer().hand(changes_, changeCount_);
}

bool UserDefault::flush() {
    if (!loaded_) return true;
    commit();
    return writer().waitWritten();
}

} // namespace ve
