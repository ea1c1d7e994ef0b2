#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"

namespace ve {

namespace {

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// mkdir -p; true when the folder exists afterwards.
bool makeFolders(const std::string& folder) {
    std::string partial;
    std::size_t start = 0;
    while (start <= folder.size()) {
        std::size_t slash = folder.find('/', start);
        if (slash == std::string::npos) slash = folder.size();
        partial = folder.substr(0, slash);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        start = slash + 1;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string environmentWritableFolder() {
    if (const char* dir = std::getenv("VELVO_DATA_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return withSlash(xdg) + "velvo";
    const char* home = std::getenv("HOME");
    return withSlash(home && *home ? home : "/tmp") + ".local/share/velvo";
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

} // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setResourceRoots(const std::vector<std::string>& roots) {
    roots_.clear();
    for (const std::string& root : roots)
        if (!root.empty()) roots_.push_back(withSlash(root));
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const std::string& path : paths)
        if (!path.empty()) searchPaths_.push_back(withSlash(path));
}

std::string FileUtils::findFile(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolute(filename)) return isRegularFile(filename) ? filename : "";
    for (const std::string& root : roots_) {
        for (const std::string& sub : searchPaths_) {
            std::string candidate = root + sub + filename;
            if (isRegularFile(candidate)) return candidate;
        }
        std::string candidate = root + filename;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

void FileUtils::noteMiss(const std::string& filename) const {
    std::lock_guard lock(missMutex_);
    if (std::find(misses_.begin(), misses_.end(), filename) != misses_.end()) return;
    misses_.push_back(filename);
    log("missing file: %s", filename.c_str());
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    std::string path = findFile(filename);
    if (path.empty()) noteMiss(filename);
    return path;
}

bool FileUtils::isFileExist(const std::string& path) const { return !findFile(path).empty(); }

std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty()) return "";
    std::string contents;
    if (!readAll(full, contents)) {
        log("cannot read %s: %s", full.c_str(), std::strerror(errno));
        return "";
    }
    return contents;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& path) const {
    std::string contents = getStringFromFile(path);
    return std::vector<uint8_t>(contents.begin(), contents.end());
}

std::size_t FileUtils::getMissCount() const {
    std::lock_guard lock(missMutex_);
    return misses_.size();
}

std::vector<std::string> FileUtils::getMisses() const {
    std::lock_guard lock(missMutex_);
    return misses_;
}

void FileUtils::clearMisses() {
    std::lock_guard lock(missMutex_);
    misses_.clear();
}

std::string FileUtils::getWritablePath() const {
    if (writablePath_.empty()) {
        std::string folder = environmentWritableFolder();
        if (!makeFolders(folder)) log("cannot create the writable folder %s: %s", folder.c_str(), std::strerror(errno));
        writablePath_ = withSlash(folder);
    }
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    writablePath_.clear();
    if (path.empty()) return;
    if (!makeFolders(path)) log("cannot create the writable folder %s: %s", path.c_str(), std::strerror(errno));
    writablePath_ = withSlash(path);
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& contents,
                                    std::string* error) const {
    // One fixed temporary name per target: a temporary left by a kill is simply
    // truncated by the next write instead of piling up.
    const std::string temporary = path + ".tmp";
    const char* step = nullptr;
    int failure = 0;
    auto fail = [&](const char* what) {
        if (!step) {
            step = what;
            failure = errno;
        }
    };
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fail("open");
    } else {
        if (!writeAll(fd, contents.data(), contents.size())) fail("write");
        else if (::fsync(fd) != 0) fail("fsync");
        if (::close(fd) != 0) fail("close");
        if (!step && ::rename(temporary.c_str(), path.c_str()) != 0) fail("rename");
        if (step) ::unlink(temporary.c_str());
    }
    if (step) {
        std::string reason = std::string(step) + " " + temporary + ": " + std::strerror(failure);
        if (error) *error = reason;
        else log("cannot write %s (%s)", path.c_str(), reason.c_str());
        return false;
    }
    // The rename is durable only once the folder entry itself reaches the disk.
    int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

std::string FileUtils::keepAsCorrupt(const std::string& path) const {
    std::string target = path + ".corrupt";
    for (int n = 2; ::access(target.c_str(), F_OK) == 0; ++n) target = path + ".corrupt." + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        log("cannot keep unreadable %s aside: %s", path.c_str(), std::strerror(errno));
        return "";
    }
    return target;
}

} // namespace ve
