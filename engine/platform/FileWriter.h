#pragma once
// The thread that writes the game's files, so that the game thread never
// waits on the disk. A caller hands a file's new contents over (no file
// access, no fsync on its thread); the writer replaces the file through
// FileUtils::writeFileAtomically (temporary file, fsync, rename, fsync of the
// folder), so a kill at any moment leaves the old or the new whole file.
//
// Order and coalescing: hand-overs are written in the order they were made.
// What one file is handed again before anything is handed to another file
// goes out in the same write (for a text, the newest wins), so a file never
// holds an older text after a newer one, and a change never reaches the disk
// before a change of another file handed earlier (a purchase's record lands
// before the coins it cost). A file written less than kCoalesceSeconds ago
// waits for the rest of that time, and so does everything handed after it;
// a flush hurries all of it.
//
// Failures: a write that fails (a full disk) is logged once per failing
// stretch, and the file is tried again every kRetrySeconds, at once when it is
// handed something new, and by every flush; the hand-overs of other files do
// not wait for it. A file inside a writable folder that another running copy
// of the game holds is not written at all (FileUtils::isRefusedForAnotherCopy)
// and counts as written.
//
// One writer per process: a forked child gets a new one and never touches its
// parent's, whose lock may be held by a thread that does not exist there. A
// clean exit writes whatever is still waiting before the process ends.
// The calls on a writer are thread-safe; forThisProcess() belongs to the game
// thread, which is the usual caller of everything else too.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ve {

class FileWriter {
public:
    // Longest a hand-over waits behind the previous write of its file (seconds).
    static constexpr double kCoalesceSeconds = 0.2;
    // Pause before a failed file is tried again by itself (seconds).
    static constexpr double kRetrySeconds = 0.25;

    // What a file's contents are made from. The caller puts work into it
    // inside hand() as batches, one per hand-over that could not join the
    // previous one; the writer takes the batches over one by one in order.
    class Source {
    public:
        virtual ~Source() = default;
        // Writer's lock held: takes the oldest batch over for contents()
        // (cheap: no file access, ideally swaps).
        virtual void takeOldest() = 0;
        // Writer's lock held: drops every batch not taken yet.
        virtual void dropBatches() = 0;
        // Without the lock, on the writer's thread: the whole file after the
        // batches taken so far. Called again for a retry, with nothing new.
        virtual const std::string& contents() = 0;
        // Writer's lock held: the file is on disk with nothing waiting.
        virtual void written() {}
    };
    // One file known to the writer; lives as long as the writer (one written
    // once: until it is on disk).
    struct File;

    // The writer of this process, made on first use.
    static FileWriter& forThisProcess();

    // The file at `path` (absolute), its contents made by `source`, its name
    // in log lines `label`. A path already known keeps its first source (the
    // new one is dropped). Not for the frame loop: it may allocate.
    File* open(const std::string& path, const std::string& label, std::unique_ptr<Source> source);

    // Puts work into `file`'s source, holding the writer's lock while
    // `fill(source, newBatch)` runs: with `newBatch` the work must go into a
    // batch of its own (something else was handed since this file's last
    // hand-over, or that one is taken), otherwise it joins the newest batch.
    // Returns at once.
    template <class Fill>
    void hand(File* file, Fill&& fill) {
        std::unique_lock<std::mutex> lock(mutex_);
        const bool newBatch = startsBatch(file);
        fill(sourceOf(file), newBatch);
        handed(lock, file, newBatch);
    }

    // Hands `text` over as the newest contents of the file at `path`
    // (absolute), opening it as a text file named by its last path part when
    // it is new. May allocate (the text is the caller's already).
    void writeText(const std::string& path, std::string text);
    // The same for a file written once (a picture): the writer forgets it
    // once it is on disk and nobody waits for it, so that a stream of them
    // does not pile up here. flush(path) is true for a file forgotten.
    void writeOnce(const std::string& path, std::string contents);
    // The newest text handed for the text file at `path` that is not known to
    // be on disk (waiting, being written, or failed); false when there is none.
    bool pendingText(const std::string& path, std::string& out) const;

    // Waits until everything handed to `file` so far is on disk, or its write
    // failed (false); a failed file is tried again first. Hurries the writes
    // before it.
    bool flush(File* file);
    // The same for the file at `path`; true when the writer does not know it.
    bool flush(const std::string& path);
    // The same for every file; false when any of them failed.
    bool flushAll();

    // How many files the writer knows (a file written once and forgotten is
    // not among them).
    std::size_t fileCount() const;

    // Whether something handed to `file` is not known to be on disk.
    bool isPending(const File* file) const;
    bool isPending(const std::string& path) const;

    // Waits until `file` is not being written, then drops what it was handed
    // and not written (it counts as written) and runs `reset(source)` with the
    // lock held, so the caller may set the source afresh.
    template <class Reset>
    void restart(File* file, Reset&& reset) {
        std::unique_lock<std::mutex> lock(mutex_);
        forget(lock, file);
        reset(sourceOf(file));
    }

    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

private:
    FileWriter();
    // Writes everything still waiting (each failed file once more), then
    // ends the thread. A clean exit runs it.
    ~FileWriter();
    friend struct ExitFlush;

    // The caller holds mutex_ for all of these.
    Source& sourceOf(File* file);
    bool startsBatch(const File* file) const;
    void handed(std::unique_lock<std::mutex>& lock, File* file, bool newBatch);
    void forget(std::unique_lock<std::mutex>& lock, File* file);
    File* find(const std::string& path) const;
    File* add(const std::string& path, const std::string& label, std::unique_ptr<Source> source);
    void handText(const std::string& path, std::string text, bool once);
    // Drops `file` when it is written once, on disk and not waited for.
    void forgetIfDone(File* file);
    // Waits until each of `files` has what it was handed so far on disk, or
    // failed a write covering it; false when any failed.
    bool waitFor(std::unique_lock<std::mutex>& lock, const std::vector<File*>& files);

    void run();
    // Writes `file` from what its source holds; lock held on entry and exit,
    // let go around the write.
    void write(std::unique_lock<std::mutex>& lock, File* file);

    // A hand-over waiting to be written: the file and its generation then.
    struct Turn {
        File* file;
        std::uint64_t generation;
    };

    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::unique_ptr<File>> files_;
    std::vector<Turn> turns_;  // in the order handed
    int hurry_ = 0;            // flushes waiting
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ve
