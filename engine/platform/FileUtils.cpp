/*
 * Finds and reads the game's resource files, and looks after the one folder it saves to. Relative
 * names are tried against the resource roots and search paths; hits are remembered until either
 * list changes, and names that fail are recorded. The writable folder is created and locked when
 * it is first asked for or set, and that lock decides whether writes below it go ahead. Files are
 * written to a temporary and then renamed into place. Separate mutexes guard the remembered hits,
 * the misses, and the folder state together with the test hooks.
 */
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"

namespace ve {

namespace {

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// An empty path stays empty; turning it into "/" would make a join start at the file system's
// root.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "save.json" gives ".", "/save.json" gives "/" and "/a/b" gives "/a". The slash at 0 needs its
// own case because substr would return an empty name there.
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
    // For "/a/b" the prefixes are "" (skipped), "/a" and "/a/b"; the <= lets the loop end normally
    // on a trailing slash too.
    while (start <= folder.size()) {
        std::size_t slash = folder.find('/', start);
        if (slash == std::string::npos) slash = folder.size();
        partial = folder.substr(0, slash);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        start = slash + 1;
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so only this check proves
    // that a folder is there.
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string workingFolder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? withSlash(buffer) : "/";
}

// Relative paths are read against the working folder once, so that a later
// change of it (or the resource search) can never send the saves elsewhere.
std::string absolutePath(const std::string& path) { return isAbsolute(path) ? path : workingFolder() + path; }

// The first usable setting wins: VELVO_DATA_DIR is taken as the folder itself, while the others
// get a subfolder. With only HOME=/home/a set the result is "/home/a/.local/share/velvo"; without
// HOME, /tmp takes its place.
std::string environmentWritableFolder() {
    if (const char* dir = std::getenv("VELVO_DATA_DIR"); dir && *dir) return absolutePath(dir);
    // The XDG rules: a relative value is invalid and is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && isAbsolute(xdg)) return withSlash(xdg) + "velvo";
    const char* home = std::getenv("HOME");
    return withSlash(absolutePath(home && *home ? home : "/tmp")) + ".local/share/velvo";
}

// "<name>.tmp.<pid>.<n>", the temporaries writeFileAtomically makes, or the
// older fixed "<name>.tmp".
bool isTemporaryName(const std::string& name) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
    std::size_t at = name.rfind(".tmp.");
    if (at == std::string::npos || at == 0) return false;
    std::size_t dots = 0;
    // For "a.json.tmp.12.3" the scan starts after ".tmp." and sees "12.3": digits and one dot, so
    // it matches. "a.tmp.12." fails for its final dot, and "a.tmp.old" for its letters. Loosening
    // this would let the sweep delete real files.
    for (std::size_t i = at + 5; i < name.size(); ++i) {
        if (name[i] == '.') ++dots;
        else if (name[i] < '0' || name[i] > '9') return false;
    }
    return dots == 1 && name.back() != '.';
}

// Temporaries in a folder this process holds the lock of can only be left
// over from copies that were killed mid-write.
void sweepTemporaries(const std::string& folder) {
    // The folder must end in a slash, since entry names are appended to it directly. Subfolders
    // are not searched.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir))
        if (isTemporaryName(entry->d_name)) ::unlink((folder + entry->d_name).c_str());
    ::closedir(dir);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than offered: if 4 of 10 are accepted, the next round offers
        // the remaining 6.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// On a read error, out may already hold the first part of the file, so callers must not use it
// after a false return.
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
    // Remembered paths were found through the old roots and could now name the wrong file.
    forgetFound();
    roots_.clear();
    for (const std::string& root : roots)
        if (!root.empty()) roots_.push_back(withSlash(root));
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    forgetFound();
    searchPaths_.clear();
    for (const std::string& path : paths)
        if (!path.empty()) searchPaths_.push_back(withSlash(path));
}

std::string FileUtils::findFile(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolute(filename)) return isRegularFile(filename) ? filename : "";
    // The root counts before the search path. With roots /r1/ and /r2/ and search path hd/,
    // "a.png" is tried as /r1/hd/a.png, /r1/a.png, /r2/hd/a.png, then /r2/a.png.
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
    // A name asked for every frame is listed and logged once, until clearMisses empties the list.
    if (std::find(misses_.begin(), misses_.end(), filename) != misses_.end()) return;
    misses_.push_back(filename);
    log("missing file: %s", filename.c_str());
}

void FileUtils::forgetFound() {
    std::lock_guard lock(foundMutex_);
    found_.clear();
}

// The result refers to the caller's own string (absolute path), to an entry of found_, or to
// kNone. It is therefore good only while that string or entry lives; fullPathForFilename hands out
// a copy instead.
const std::string& FileUtils::resolvedPath(const std::string& filename) const {
    static const std::string kNone;
    if (filename.empty()) {
        noteMiss(filename);
        return kNone;
    }
    if (isAbsolute(filename)) {
        if (isRegularFile(filename)) return filename;
        noteMiss(filename);
        return kNone;
    }
    {
        // The lock is dropped before the disk search, so a slow lookup does not hold up other
        // threads' hits.
        std::lock_guard lock(foundMutex_);
        if (auto it = found_.find(filename); it != found_.end()) return it->second;
    }
    std::string path = findFile(filename);
    // Misses are not remembered in found_, so a file that appears later is found on the next
    // request.
    if (path.empty()) {
        noteMiss(filename);
        return kNone;
    }
    std::lock_guard lock(foundMutex_);
    // Another thread may have found it meanwhile; either answer is the same.
    return found_.try_emplace(filename, std::move(path)).first->second;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const { return resolvedPath(filename); }

// Uses findFile rather than resolvedPath, so merely asking does not record a miss, and the disk is
// checked each time.
bool FileUtils::isFileExist(const std::string& path) const { return !findFile(path).empty(); }

std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    // Missing, unreadable and empty files all come back as an empty string; only the first two
    // leave a trace, as a miss or a log line.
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
    std::lock_guard lock(folderMutex_);
    // The first call does the disk work: it creates the folder, takes its lock and sweeps old
    // temporaries.
    if (writablePath_.empty()) adoptWritableFolder(environmentWritableFolder());
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard lock(folderMutex_);
    // The old folder must be released first. A flock belongs to one open of the folder, so
    // adopting the same folder again while the old descriptor was open would look like another
    // copy using it. An empty path leaves no folder set, and the next getWritablePath goes back to
    // the environment.
    releaseWritableFolder();
    if (!path.empty()) adoptWritableFolder(absolutePath(path));
}

bool FileUtils::isRefusedForAnotherCopy(const std::string& path) const {
    std::lock_guard lock(folderMutex_);
    // writablePath_ ends in a slash, so "/d/velvo/" does not match "/d/velvo2/x". Paths outside
    // the folder are not refused, nor is anything before a folder has been adopted.
    return !ownsFolder_ && !writablePath_.empty() && path.compare(0, writablePath_.size(), writablePath_) == 0;
}

bool FileUtils::ownsWritableFolder() const {
    // Makes sure a folder has been adopted, as ownsFolder_ means nothing before that. It takes
    // folderMutex_ itself, so it has to finish before the lock below.
    getWritablePath();
    std::lock_guard lock(folderMutex_);
    return ownsFolder_;
}

// Callers hold folderMutex_ and have no folder adopted at the time; otherwise the earlier lockFd_
// would be overwritten.
void FileUtils::adoptWritableFolder(const std::string& folder) const {
    if (!makeFolders(folder)) log("cannot create the writable folder %s: %s", folder.c_str(), std::strerror(errno));
    writablePath_ = withSlash(folder);
    // The lock is on the folder itself, so no file of ours appears in it. It
    // goes with the process, however that ends.
    lockFd_ = ::open(writablePath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool locked = lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
    // Saved at once because later calls may change errno. If the open failed, flock was not tried
    // and this is the open's error.
    const int why = errno;
    if (locked) {
        ownsFolder_ = true;
        // Sweeping is done only under the lock: without it, a temporary might belong to another
        // copy's write in progress.
        sweepTemporaries(writablePath_);
    } else if (lockFd_ >= 0 && why == EWOULDBLOCK) {
        ownsFolder_ = false;
        log("the data folder %s is in use by another running copy of the game; this copy runs without saving",
            writablePath_.c_str());
    } else {
        // A folder that cannot be locked (not made, a file system without
        // locks) is used as it is: saving matters more than the guard.
        ownsFolder_ = true;
        log("cannot lock the data folder %s: %s", writablePath_.c_str(), std::strerror(why));
    }
}

void FileUtils::releaseWritableFolder() const {
    // Closing the descriptor is what gives up the lock.
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    ownsFolder_ = false;
    writablePath_.clear();
}

bool FileUtils::existsAt(const std::string& absolutePath) const { return isRegularFile(absolutePath); }

bool FileUtils::readWritableFile(const std::string& absolutePath, std::string& out) const {
    out.clear();
    // A file that does not exist is an ordinary false without a log line; only a failed read is
    // logged.
    if (!isRegularFile(absolutePath)) return false;
    if (readAll(absolutePath, out)) return true;
    log("cannot read %s: %s", absolutePath.c_str(), std::strerror(errno));
    out.clear();
    return false;
}

void FileUtils::injectWriteFailureForTests(const std::string& pathPart, int error) {
    std::lock_guard lock(folderMutex_);
    injectedPathPart_ = error ? pathPart : "";
    injectedError_ = error;
}

void FileUtils::observeWritesForTests(WriteObserver observer) {
    std::lock_guard lock(folderMutex_);
    writeObserver_ = std::move(observer);
}

// Anyone opening path sees either the old contents or the complete new ones, because the data goes
// to a temporary beside it and is renamed over it. The folder must already exist. On failure the
// old file stays, and the reason goes to error if given, otherwise to the log.
bool FileUtils::writeFileAtomically(const std::string& path, const std::string& contents,
                                    std::string* error) const {
    int injected = 0;
    WriteObserver observer;
    {
        std::lock_guard lock(folderMutex_);
        observer = writeObserver_;
        if (injectedError_ && path.find(injectedPathPart_) != std::string::npos) injected = injectedError_;
    }
    // Outside the lock: a test's observer may hold the writing thread back
    // while the game thread goes on asking for the writable folder.
    if (observer) observer(path, contents);
    // Checked before the temporary is created, so a refused copy puts nothing into the other one's
    // folder.
    if (isRefusedForAnotherCopy(path)) {
        if (error) *error = "the data folder is in use by another running copy of the game";
        return false;
    }
    // A name of its own per process and write: two copies (or two writers)
    // never share a temporary, and one left by a kill is swept at the next start.
    static std::atomic<unsigned> serial{0};
    // The first write of "a.json" by process 812 uses "a.json.tmp.812.1". This pattern must stay
    // in step with isTemporaryName, or leftovers would no longer be swept.
    const std::string temporary =
        path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial.fetch_add(1) + 1);
    const char* step = nullptr;
    int failure = 0;
    auto fail = [&](const char* what) {
        // Only the first failure counts: if the write runs out of space and the close then fails
        // too, the write's errno is still the one reported.
        if (!step) {
            step = what;
            failure = errno;
        }
    };
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Nothing is unlinked here: with O_EXCL an existing file of that name was not made by this
        // call.
        fail("open");
    } else {
        if (injected) {
            errno = injected;
            fail("write");
        } else if (!writeAll(fd, contents.data(), contents.size())) {
            fail("write");
        } else if (::fsync(fd) != 0) {
            // The data must be on disk before the rename, or a power loss could leave the new name
            // pointing at incomplete contents.
            fail("fsync");
        }
        // Closed on every path, and checked because some file systems report a write error only at
        // this point.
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
    // Still true if the folder could not be synced, as the new file is already in place.
    return true;
}

std::string FileUtils::keepAsCorrupt(const std::string& path) const {
    std::string target = path + ".corrupt";
    // Looks for a free name because rename would replace an earlier kept file. With "x.corrupt"
    // and "x.corrupt.2" present, "x" becomes "x.corrupt.3".
    for (int n = 2; ::access(target.c_str(), F_OK) == 0; ++n) target = path + ".corrupt." + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        log("cannot keep unreadable %s aside: %s", path.c_str(), std::strerror(errno));
        return "";
    }
    return target;
}

} // namespace ve
