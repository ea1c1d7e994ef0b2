#pragma once
// Resource lookup and the writable folder. Lookups try each search path (one
// resource folder such as "HD") before the resource roots; the roots are the
// folder given with --resources (if any) followed by the generated pack.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ve {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Roots, searched in order (absolute folders).
    void setResourceRoots(const std::vector<std::string>& roots);
    const std::vector<std::string>& getResourceRoots() const { return roots_; }
    // Sub-folders of each root tried before the root itself.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Absolute path of an existing resource, or "" (a miss is logged once and counted).
    // Absolute input paths are returned as they are when they exist.
    // A resource found is remembered until the roots or search paths change
    // (the roots hold the game's content, which does not change while it
    // runs), so a name is searched for on disk once; absolute paths and
    // misses are looked at every time.
    std::string fullPathForFilename(const std::string& filename) const;
    // The same answer without a copy: the remembered path itself (or
    // `filename`, when that is an absolute path; or an empty text). Valid
    // until the roots or search paths change (and, for an absolute path,
    // while `filename` lives). Once a name has been found, answering it again
    // touches neither the disk nor the heap.
    const std::string& resolvedPath(const std::string& filename) const;
    bool isFileExist(const std::string& path) const;
    // Whole file; empty on failure (one log line).
    std::string getStringFromFile(const std::string& path) const;
    std::vector<uint8_t> getDataFromFile(const std::string& path) const;

    // $VELVO_DATA_DIR (a relative one is taken from the working folder at
    // the first call), else $XDG_DATA_HOME/velvo when that is absolute (a
    // relative one is ignored, as the XDG rules say), else
    // ~/.local/share/velvo. Always absolute; created on first use; ends with
    // '/'. The first use also takes the folder's lock (see ownsWritableFolder).
    std::string getWritablePath() const;
    // Overrides the writable folder (made absolute, created, '/' appended,
    // locked). An empty path goes back to the environment's choice, read again
    // on next use; the old folder's lock is let go either way.
    void setWritablePath(const std::string& path);
    // Whether this process holds the writable folder's advisory lock. A second
    // copy of the game on the same folder does not: it says so once in the log
    // and runs without saving (every write into that folder is refused).
    bool ownsWritableFolder() const;
    // Whether writes to `path` are refused because it lies in a writable
    // folder another copy holds (never adopts a folder itself). Thread-safe.
    bool isRefusedForAnotherCopy(const std::string& path) const;

    // Reads a file of the writable folder (or any absolute path) directly,
    // never through the resource search; false when it does not exist or
    // cannot be read (the latter logged).
    bool readWritableFile(const std::string& absolutePath, std::string& out) const;
    // Whether a regular file is at the absolute path (no resource search).
    bool existsAt(const std::string& absolutePath) const;

    // Atomic replace: temporary file in the same folder (a name of its own
    // per process and write), fsync, rename, fsync the folder. A kill at any
    // moment leaves the old or the new whole file. Failures log one line
    // unless `error` is given, which then receives the reason.
    bool writeFileAtomically(const std::string& path, const std::string& contents,
                             std::string* error = nullptr) const;
    // Tests: makes the atomic writes whose path holds `pathPart` fail with
    // `error` (ENOSPC: a full disk) until cleared with error 0. Thread-safe.
    void injectWriteFailureForTests(const std::string& pathPart, int error);
    // Tests: called with the target path and the new contents at the start of
    // every atomic write, on the writing thread, with no lock held (null stops it).
    using WriteObserver = std::function<void(const std::string& path, const std::string& contents)>;
    void observeWritesForTests(WriteObserver observer);

    // Moves an unreadable file aside to "<path>.corrupt" (or "<path>.corrupt.N"
    // when that name is taken) so that nothing is destroyed; returns the new
    // path, or "" when the rename failed (logged). The caller logs the reason.
    std::string keepAsCorrupt(const std::string& path) const;

    // Each missing resource is logged once; tests assert this stays 0.
    std::size_t getMissCount() const;
    std::vector<std::string> getMisses() const;
    // Forgets the recorded misses (tests that provoke misses on purpose).
    void clearMisses();

private:
    // Absolute path of an existing resource, or "" (no logging, nothing remembered).
    std::string findFile(const std::string& filename) const;
    void forgetFound();
    void noteMiss(const std::string& filename) const;

    std::vector<std::string> roots_, searchPaths_;
    // Resource names found so far → their absolute paths. Node-based, so a
    // path handed out stays where it is while other names are added.
    mutable std::mutex foundMutex_;
    mutable std::unordered_map<std::string, std::string> found_;
    // Lookups may come from a loading thread; the miss list is the only state
    // they change.
    mutable std::mutex missMutex_;
    mutable std::vector<std::string> misses_;
    // Resolves and locks the folder; the caller holds folderMutex_.
    void adoptWritableFolder(const std::string& folder) const;
    void releaseWritableFolder() const;

    // The writable folder is read by the writer thread of the settings store.
    mutable std::mutex folderMutex_;
    mutable std::string writablePath_;
    mutable int lockFd_ = -1;
    mutable bool ownsFolder_ = false;
    WriteObserver writeObserver_;
    std::string injectedPathPart_;
    int injectedError_ = 0;
};

} // namespace ve
