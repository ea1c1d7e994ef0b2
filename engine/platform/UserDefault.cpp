#include "engine/platform/UserDefault.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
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

// The store's file as the writer makes it: the committed batches (guarded by
// the writer's lock) and the writer's own copy of the values, which only the
// writer's thread touches between batches. The game thread holds the lock
// only to swap or merge a batch, never across a file operation.
class UserDefault::Contents : public FileWriter::Source {
public:
    Contents() {
        // A few batches' slots grown now keep the game thread's commits off
        // the heap while the writer is busy with a write.
        constexpr std::size_t kBatches = 4;
        batches_.reserve(2 * kBatches);
        spare_.reserve(2 * kBatches);
        spare_.resize(kBatches);
        for (Batch& batch : spare_) Change::growSlots(batch.changes);
        // The writer's batch trades places with the others too.
        Change::growSlots(work_.changes);
        made_.reserve(kSpareEntries);
    }

    // Writer's lock held, on the game thread: map entries the writer made
    // ready move into `spares`, and the writer is asked for as many as
    // `spares` still lacks, so a profile that writes many new keys in a row
    // does not run out in the middle of play.
    void refill(std::vector<Values::node_type>& spares) {
        while (!made_.empty() && spares.size() < kSpareEntries) {
            spares.push_back(std::move(made_.back()));
            made_.pop_back();
        }
        const std::size_t coming = spares.size() + made_.size() + asked_;
        if (coming < kSpareEntries) {
            wanted_ += kSpareEntries - coming;
            asked_ += kSpareEntries - coming;
        }
    }

    // Writer's lock held. Takes the game thread's changes; its vector comes
    // back with an earlier batch's strings, capacity and all.
    void add(std::vector<Change>& changes, std::size_t& count, bool newBatch) {
        if (newBatch) {
            if (spare_.empty()) {
                spare_.emplace_back();
                Change::growSlots(spare_.back().changes);
            }
            batches_.push_back(std::move(spare_.back()));
            spare_.pop_back();
            Batch& batch = batches_.back();
            batch.changes.swap(changes);
            batch.count = count;
        } else {
            // The writer has not taken the newest batch yet: merge by key, so
            // that it holds each key once however many frames go by.
            Batch& batch = batches_.back();
            for (std::size_t i = 0; i < count; ++i) {
                const Change& change = changes[i];
                std::size_t at = 0;
                while (at < batch.count && batch.changes[at].key != change.key) ++at;
                if (at == batch.count) {
                    if (batch.count == batch.changes.size()) batch.changes.push_back(Change::slot());
                    batch.changes[batch.count++].key.assign(change.key);
                }
                batch.changes[at].value.assign(change.value);
                batch.changes[at].erased = change.erased;
            }
        }
        count = 0;
    }

    // Writer's lock held: the values now on disk (or none).
    void setValues(const Values& values) {
        values_ = values;
        work_.count = 0;
    }

    void takeOldest() override {
        handOverMade();
        toMake_ += wanted_;
        wanted_ = 0;
        apply();  // a batch that was never written (its folder refused) still counts
        std::swap(work_, batches_.front());
        spare_.push_back(std::move(batches_.front()));
        batches_.erase(batches_.begin());
    }

    void dropBatches() override {
        for (Batch& batch : batches_) spare_.push_back(std::move(batch));
        batches_.clear();
    }

    void written() override { handOverMade(); }

    const std::string& contents() override {
        for (; toMake_ > 0; --toMake_) making_.push_back(readyEntry());
        // A retry finds the batch applied already and writes the values as they are.
        apply();
        text_ = serialiseStore(values_);
        return text_;
    }

private:
    // Writer's lock held, on the writer's thread.
    void handOverMade() {
        for (Values::node_type& entry : making_) made_.push_back(std::move(entry));
        asked_ -= making_.size();
        making_.clear();
    }

    void apply() {
        for (std::size_t i = 0; i < work_.count; ++i) {
            const Change& change = work_.changes[i];
            if (change.erased) values_.erase(change.key);
            else values_[change.key].assign(change.value);
        }
        work_.count = 0;
    }

    struct Batch {
        std::vector<Change> changes;
        std::size_t count = 0;
    };
    // Batches keep their slots when they go back to spare_, so a frame's
    // commit reuses strings instead of making them.
    std::vector<Batch> batches_, spare_;
    Batch work_;
    Values values_;
    // Map entries for the game thread: asked for and not yet handed over,
    // of them not yet taken up by the writer (lock); being made by the
    // writer's thread (its own); made and waiting to be taken (lock).
    std::size_t asked_ = 0, wanted_ = 0, toMake_ = 0;
    std::vector<Values::node_type> making_, made_;
    std::string text_;
};

UserDefault::UserDefault() {
    // Made first, so that they outlive the last flush at exit.
    FileUtils::getInstance();
    FileWriter::forThisProcess();
}

UserDefault::~UserDefault() {
    if (writer_ && writerPid_ == ::getpid()) flush();
}

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

FileWriter& UserDefault::writer() {
    FileWriter& current = FileWriter::forThisProcess();
    if (writer_ != &current || writerPid_ != ::getpid()) {
        writer_ = &current;
        writerPid_ = ::getpid();
        file_ = nullptr;
        if (loaded_) attach();
    }
    return current;
}

void UserDefault::attach() {
    file_ = writer_->open(path_, "settings store", std::make_unique<Contents>());
    writer_->restart(file_, [&](FileWriter::Source& source) { static_cast<Contents&>(source).setValues(values_); });
}

void UserDefault::reset() {
    UserDefault* store = getInstance();
    if (store->file_ && store->writer_ && store->writerPid_ == ::getpid()) {
        store->writer_->flush(store->file_);
        store->writer_->restart(store->file_, [](FileWriter::Source&) {});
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
    Change::growSlots(changes_);
    growSpareEntries();
    path_ = path;
    file_ = nullptr;
    writer();  // a new writer has the store attached already
    if (!file_) attach();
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

UserDefault::Values::node_type UserDefault::readyEntry() {
    Values making;
    Values::node_type entry = making.extract(making.try_emplace(std::string()).first);
    entry.key().reserve(kTextRoom);
    entry.mapped().reserve(kTextRoom);
    return entry;
}

void UserDefault::growSpareEntries() {
    spareEntries_.reserve(kSpareEntries);
    while (spareEntries_.size() < kSpareEntries) spareEntries_.push_back(readyEntry());
}

void UserDefault::put(const std::string& key, const std::string& text) {
    load();
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == text) return;
        it->second.assign(text);
    } else if (spareEntries_.empty()) {
        it = values_.emplace(key, text).first;
    } else {
        Values::node_type entry = std::move(spareEntries_.back());
        spareEntries_.pop_back();
        entry.key().assign(key);
        entry.mapped().assign(text);
        it = values_.insert(std::move(entry)).position;
    }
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
    return changeCount_ > 0 || (file_ && writerPid_ == ::getpid() && writer_->isPending(file_));
}

void UserDefault::commit() {
    if (changeCount_ == 0) return;
    writer().hand(file_, [&](FileWriter::Source& source, bool newBatch) {
        Contents& contents = static_cast<Contents&>(source);
        contents.add(changes_, changeCount_, newBatch);
        contents.refill(spareEntries_);
    });
}

bool UserDefault::flush() {
    if (!loaded_) return true;
    growSpareEntries();
    commit();
    return writer().flush(file_);
}

} // namespace ve
