#include "engine/platform/FileWriter.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace ve {

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// A file whose contents are whole texts handed over by the caller.
class TextSource : public FileWriter::Source {
public:
    void add(std::string text, bool newBatch) {
        if (newBatch) batches_.push_back(std::move(text));
        else batches_.back() = std::move(text);
    }
    void takeOldest() override {
        current_ = std::move(batches_.front());
        batches_.erase(batches_.begin());
    }
    void dropBatches() override { batches_.clear(); }
    const std::string& contents() override { return current_; }
    // Nothing needs the text once it is on disk.
    void written() override { std::string().swap(current_); }
    const std::string& newest() const { return batches_.empty() ? current_ : batches_.back(); }

private:
    std::vector<std::string> batches_;  // handed, not taken; oldest first
    std::string current_;               // the text taken last (being written, or failed)
};

std::string lastPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

struct FileWriter::File {
    std::string path, label;
    std::unique_ptr<Source> source;
    TextSource* text = nullptr;  // the source, when it is a text file's
    // Generations: hand-overs so far, the newest taken over by the writer,
    // the newest known to be on disk.
    std::uint64_t committed = 0, taken = 0, written = 0;
    std::uint64_t failures = 0;         // failed writes so far
    std::uint64_t lastFailedTaken = 0;  // `taken` at the last failed write
    int turns = 0;                      // its hand-overs waiting in turns_
    int waiters = 0;                    // flushes waiting for it
    bool writing = false, failing = false, retryNow = false;
    bool once = false;  // forgotten once on disk
    Clock::time_point readyAt{};  // not written again before
};

// The writer of the process and its end at a clean exit. Made after
// FileUtils, so it goes first and FileUtils outlives the last write.
struct ExitFlush {
    FileWriter* writer = nullptr;
    pid_t pid = 0;
    ~ExitFlush() {
        if (writer && pid == ::getpid()) delete writer;
        writer = nullptr;
    }
};

FileWriter& FileWriter::forThisProcess() {
    FileUtils::getInstance();
    static ExitFlush process;
    // A forked child has none of its parent's threads: the parent's writer is
    // left as it is (never touched, never freed) and the child makes its own.
    if (!process.writer || process.pid != ::getpid()) {
        process.writer = new FileWriter();
        process.pid = ::getpid();
    }
    return *process.writer;
}

FileWriter::FileWriter() : thread_([this] { run(); }) {}

FileWriter::~FileWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        for (auto& file : files_)
            if (file->failing) file->retryNow = true;
    }
    wake_.notify_all();
    thread_.join();
}

FileWriter::File* FileWriter::find(const std::string& path) const {
    for (const auto& file : files_)
        if (file->path == path) return file.get();
    return nullptr;
}

FileWriter::File* FileWriter::add(const std::string& path, const std::string& label,
                                  std::unique_ptr<Source> source) {
    auto file = std::make_unique<File>();
    file->path = path;
    file->label = label;
    file->source = std::move(source);
    files_.push_back(std::move(file));
    return files_.back().get();
}

FileWriter::File* FileWriter::open(const std::string& path, const std::string& label,
                                   std::unique_ptr<Source> source) {
    std::lock_guard<std::mutex> lock(mutex_);
    File* known = find(path);
    return known ? known : add(path, label, std::move(source));
}

FileWriter::Source& FileWriter::sourceOf(File* file) { return *file->source; }

bool FileWriter::startsBatch(const File* file) const { return turns_.empty() || turns_.back().file != file; }

void FileWriter::handed(std::unique_lock<std::mutex>& lock, File* file, bool newBatch) {
    // The writer is woken only when it had nothing to do: behind other work
    // (a write under way, or a wait for the first file's coalescing time) a
    // hand-over is found when the writer gets to it, and waking it for every
    // frame's commit cost two thread switches a frame for nothing.
    const bool idle = turns_.empty();
    ++file->committed;
    if (newBatch) {
        turns_.push_back({file, file->committed});
        ++file->turns;
    } else {
        turns_.back().generation = file->committed;
    }
    lock.unlock();
    if (idle) wake_.notify_one();
}

void FileWriter::writeText(const std::string& path, std::string text) { handText(path, std::move(text), false); }

void FileWriter::writeOnce(const std::string& path, std::string contents) {
    handText(path, std::move(contents), true);
}

void FileWriter::handText(const std::string& path, std::string text, bool once) {
    std::unique_lock<std::mutex> lock(mutex_);
    File* file = find(path);
    if (!file) {
        auto source = std::make_unique<TextSource>();
        TextSource* made = source.get();
        file = add(path, lastPart(path), std::move(source));
        file->text = made;
        file->once = once;
    }
    if (!file->text) {
        lock.unlock();
        log("%s is not a text file of the writer; not written", path.c_str());
        return;
    }
    const bool newBatch = startsBatch(file);
    file->text->add(std::move(text), newBatch);
    handed(lock, file, newBatch);
}

bool FileWriter::pendingText(const std::string& path, std::string& out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const File* file = find(path);
    if (!file || !file->text || file->written == file->committed) return false;
    out = file->text->newest();
    return true;
}

std::size_t FileWriter::fileCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_.size();
}

bool FileWriter::isPending(const File* file) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return file->written != file->committed;
}

bool FileWriter::isPending(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const File* file = find(path);
    return file && file->written != file->committed;
}

void FileWriter::forget(std::unique_lock<std::mutex>& lock, File* file) {
    done_.wait(lock, [&] { return !file->writing; });
    turns_.erase(std::remove_if(turns_.begin(), turns_.end(), [&](const Turn& t) { return t.file == file; }),
                 turns_.end());
    file->turns = 0;
    file->source->dropBatches();
    file->taken = file->written = file->committed;
    file->failing = file->retryNow = false;
    done_.notify_all();
}

bool FileWriter::waitFor(std::unique_lock<std::mutex>& lock, const std::vector<File*>& files) {
    struct Target {
        File* file;
        std::uint64_t generation, failures;
    };
    std::vector<Target> targets;
    for (File* file : files) {
        if (file->written == file->committed) continue;
        targets.push_back({file, file->committed, file->failures});
        ++file->waiters;
        // A failed file with nothing new is tried again for the flush.
        if (file->failing && file->turns == 0) file->retryNow = true;
    }
    if (targets.empty()) return true;
    ++hurry_;
    wake_.notify_one();
    bool allWritten = true;
    for (const Target& t : targets) {
        // Done once written, or once a write that covered it failed.
        done_.wait(lock, [&] {
            return t.file->written >= t.generation ||
                   (t.file->failures > t.failures && t.file->lastFailedTaken >= t.generation);
        });
        allWritten = allWritten && t.file->written >= t.generation;
    }
    --hurry_;
    for (const Target& t : targets) {
        --t.file->waiters;
        forgetIfDone(t.file);
    }
    return allWritten;
}

bool FileWriter::flush(File* file) {
    std::unique_lock<std::mutex> lock(mutex_);
    return waitFor(lock, {file});
}

bool FileWriter::flush(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    File* file = find(path);
    return !file || waitFor(lock, {file});
}

bool FileWriter::flushAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<File*> all;
    for (auto& file : files_) all.push_back(file.get());
    return waitFor(lock, all);
}

void FileWriter::forgetIfDone(File* file) {
    if (!file->once || file->writing || file->turns > 0 || file->waiters > 0 || file->written != file->committed)
        return;
    for (auto at = files_.begin(); at != files_.end(); ++at)
        if (at->get() == file) {
            files_.erase(at);
            return;
        }
}

void FileWriter::write(std::unique_lock<std::mutex>& lock, File* file) {
    file->writing = true;
    file->retryNow = false;
    const std::uint64_t covering = file->taken;
    lock.unlock();

    // The path and the label never change once the file is known, and the
    // source is the writer's alone while `writing` is set.
    std::string error;
    FileUtils* files = FileUtils::getInstance();
    const bool saved = files->isRefusedForAnotherCopy(file->path) ||
                       files->writeFileAtomically(file->path, file->source->contents(), &error);

    lock.lock();
    file->writing = false;
    if (saved) {
        file->written = covering;
        if (file->failing) log("%s written again", file->label.c_str());
        file->failing = false;
        file->readyAt = Clock::now() + seconds(kCoalesceSeconds);
        if (file->written == file->committed) file->source->written();
    } else {
        // Stays pending: the source still holds the contents, and whatever is
        // handed next is written on top of them.
        if (!file->failing) log("%s not written, kept to try again: %s", file->label.c_str(), error.c_str());
        file->failing = true;
        ++file->failures;
        file->lastFailedTaken = covering;
        file->readyAt = Clock::now() + seconds(kRetrySeconds);
    }
    done_.notify_all();
    if (saved) forgetIfDone(file);
}

void FileWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        if (!turns_.empty()) {
            File* file = turns_.front().file;
            // In the order handed: what comes after waits with the first. A
            // failed file handed something new is tried again at once.
            if (hurry_ > 0 || stopping_ || file->failing || now >= file->readyAt) {
                file->taken = turns_.front().generation;
                turns_.erase(turns_.begin());
                --file->turns;
                file->source->takeOldest();
                write(lock, file);
                continue;
            }
            next = file->readyAt;
        }
        // Failed files with nothing new try again by themselves.
        File* retry = nullptr;
        for (auto& file : files_) {
            if (!file->failing || file->turns > 0) continue;
            if (file->retryNow || now >= file->readyAt) {
                retry = file.get();
                break;
            }
            next = std::min(next, file->readyAt);
        }
        if (retry) {
            write(lock, retry);
            continue;
        }
        if (stopping_) return;
        if (next == Clock::time_point::max()) wake_.wait(lock);
        else wake_.wait_until(lock, next);
    }
}

} // namespace ve
