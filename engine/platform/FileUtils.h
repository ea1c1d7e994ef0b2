#pragma once
// Resource lookup and the writable folder. Lookups try each search path (one
// resource folder such as "HD") before the resource roots; the roots are the
// folder given with --resources (if any) followed by the generated pack.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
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
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& path) const;
    // Whole file; empty on failure (one log line).
    std::string getStringFromFile(const std::string& path) const;
    std::vector<uint8_t> getDataFromFile(const std::string& path) const;

    // $VELVO_DATA_DIR, else $XDG_DATA_HOME/velvo, else ~/.local/share/velvo;
    // created on first use; ends with '/'.
    std::string getWritablePath() const;
    // Overrides the writable folder (created; '/' appended). An empty path goes
    // back to the environment's choice, read again on next use.
    void setWritablePath(const std::string& path);

    // Atomic replace: temporary file in the same folder, fsync, rename, fsync
    // the folder. A kill at any moment leaves the old or the new whole file.
    // Failures log one line unless `error` is given, which then receives the reason.
    bool writeFileAtomically(const std::string& path, const std::string& contents,
                             std::string* error = nullptr) const;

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
    // Absolute path of an existing resource, or "" (no logging).
    std::string findFile(const std::string& filename) const;
    void noteMiss(const std::string& filename) const;

    std::vector<std::string> roots_, searchPaths_;
    // Lookups may come from a loading thread; the miss list is the only state
    // they change.
    mutable std::mutex missMutex_;
    mutable std::vector<std::string> misses_;
    mutable std::string writablePath_;
};

} // namespace ve
