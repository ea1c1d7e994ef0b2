#pragma once
// Resource lookup and the writable folder. Lookups try each search path (one
// resource folder such as "HD") before the resource roots; the roots are the
// folder given with --resources (if any) followed by the generated pack.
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
    void setWritablePath(const std::string& path);

    // Atomic replace: temporary file in the same folder, fsync, rename, fsync
    // the folder. A kill at any moment leaves the old or the new whole file.
    bool writeFileAtomically(const std::string& path, const std::string& contents) const;

    // Each missing resource is logged once; tests assert this stays 0.
    std::size_t getMissCount() const { return misses_.size(); }
    const std::vector<std::string>& getMisses() const { return misses_; }

private:
    std::vector<std::string> roots_, searchPaths_;
    mutable std::vector<std::string> misses_;
    mutable std::string writablePath_;
};

} // namespace ve
