/*
 * Carries out the game's device calls on a desktop machine with a few files, the log and an
 * external opener program. Answers that vary come from PlatformManager::options() or, for the
 * analytics consent, from the stored user defaults. Results do not go back as return values: each
 * call with an outcome reports it through an entry point of PlatformManager, which posts it to the
 * game thread, so the game's call-back runs in a later scheduler update and not inside the call.
 * Analytics and scores share no state in memory; each call opens its file in the writable folder
 * anew.
 */
#include "platform/desktop/DesktopNativeHelper.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/SPUserDefault.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "platform/AdManagerDelegate.h"
#include "platform/PlatformManager.h"

extern char** environ;

namespace {

// Scheduler key of the simulated video; a static address, so a replaced
// helper never leaves a dangling target behind.
const char kFakeVideoTarget = 0;
constexpr const char* kFakeVideoKey = "fake_video";

// The name is appended without a separator, so the folder path has to end in one.
std::string writable(const char* name) { return ve::FileUtils::getInstance()->getWritablePath() + name; }

// Board names become keys of a line-based file: letters, digits, '_' and '-'.
bool isBoardName(const std::string& board) {
    // leaderboards() reads the file back as pairs of words, so an empty name or one with a space
    // would shift every score after it.
    if (board.empty() || board.size() > 64) return false;
    // Unsigned, because isalnum is undefined for the negative values a plain char can hold.
    for (unsigned char c : board)
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    return true;
}

bool isSafeHttpsUrl(const std::string& url) {
    if (url.rfind("https://", 0) != 0 || url.size() <= 8 || url.size() > 2048) return false;
    // Bytes from 0x7f up are refused as well, so an address with accented letters must arrive
    // already percent-encoded.
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f) return false;
    return true;
}

// One line per field; tabs and line breaks inside a field become spaces.
std::string logField(const std::string& text) {
    std::string field = text;
    // logEvent puts tabs between its columns and a line break after each event; one of these
    // inside a field would shift the columns or split the event in two.
    for (char& c : field)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return field;
}

void appendLine(const std::string& path, const std::string& line) {
    std::ofstream out(path, std::ios::app);
    // A file that could not be opened fails this same test, so the event is dropped with one log
    // line and the game goes on.
    if (!(out << line << '\n')) ve::log("analytics: cannot write %s", path.c_str());
}

} // namespace

DesktopNativeHelper::DesktopNativeHelper(std::string opener, bool needsDisplay)
    : opener_(std::move(opener)), needsDisplay_(needsDisplay) {}

DesktopNativeHelper::~DesktopNativeHelper() = default;

// A missing key reads as false, so nothing is logged until the player has agreed.
bool DesktopNativeHelper::isGDPR_Optin() { return SPUserDefault::getInstance()->getBoolForKey(kOptInKey, false); }

void DesktopNativeHelper::setGDPR_Optin(bool optedIn) { SPUserDefault::getInstance()->setBoolForKey(kOptInKey, optedIn); }

bool DesktopNativeHelper::isHeyzapAvailable() { return PlatformManager::options().fakeAds; }

void DesktopNativeHelper::fetchHeyzapVideoAd() {
    // Without fake ads there is no inventory to fetch; with them a video is
    // always ready, so the ad manager never asks.
    if (PlatformManager::options().fakeAds) PlatformManager::heyzapVideoCompleted("", WATCH_VIDEO_STATE_AVAILABLE);
}

void DesktopNativeHelper::showHeyzapVideoAdWithCallBack() {
    if (!PlatformManager::options().fakeAds) {
        // Nothing can be shown; the game must still hear that the video ended.
        PlatformManager::heyzapVideoCompleted("", WATCH_VIDEO_STATE_FAILED);
        return;
    }
    ve::log("platform: playing a simulated video (%.1f s)", PlatformManager::options().fakeVideoSeconds);
    auto* target = const_cast<char*>(&kFakeVideoTarget);
    // Runs once, after the delay. The lambda captures nothing, so it can still run when this
    // helper has been replaced in the meantime.
    ve::Director::getInstance()->getScheduler()->schedule(
        [](float) { PlatformManager::heyzapVideoCompleted("", WATCH_VIDEO_STATE_WATCHED); }, target, 0.0f, 0,
        PlatformManager::options().fakeVideoSeconds, false, kFakeVideoKey);
}

void DesktopNativeHelper::open(const std::string& argument, const char* what) {
    // Without a display the opener has nowhere to show anything; a headless
    // run shows nothing on purpose.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset, and either one is enough: DISPLAY="" with
    // WAYLAND_DISPLAY="wayland-0" is a display.
    const bool noDisplay = needsDisplay_ && (!x11 || !*x11) && (!wayland || !*wayland);
    if (noDisplay || PlatformManager::options().headless) {
        ve::log("platform: no display to open the %s %s on", what, argument.c_str());
        return;
    }
    // argv wants writable strings, hence the local copies. The argument stays one element, so a
    // picture path with spaces needs no quoting.
    std::string program = opener_, copy = argument;
    char* argv[] = {program.data(), copy.data(), nullptr};
    pid_t pid = 0;
    // The error number is the return value, not errno. Zero only says that the process was
    // started, not that the opener managed to show anything.
    const int failed = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (failed) {
        ve::log("platform: cannot start %s (error %d)", program.c_str(), failed);
        return;
    }
    // Reaped in the background so the opener never lingers as a zombie.
    std::thread([pid] {
        // The thread works on its own copy of pid and touches no member, so the helper may be
        // destroyed while the opener is still running.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

void DesktopNativeHelper::openUrl(const std::string& url) {
    if (!isSafeHttpsUrl(url)) {
        ve::log("platform: refused to open a page that is not a plain https address");
        return;
    }
    open(url, "page");
}

std::string DesktopNativeHelper::sharedTextPath(const std::string& imagePath) {
    const std::size_t slash = imagePath.find_last_of('/');
    const std::size_t dot = imagePath.find_last_of('.');
    // A dot counts only after the last slash: "/tmp/pic.png" gives "/tmp/pic.txt", while
    // "/tmp/a.b/pic" has its dot in a folder name and gives "/tmp/a.b/pic.txt".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? imagePath.substr(0, dot) : imagePath) + ".txt";
}

// Every path through here must call onShareDidFinish exactly once, early returns included, because
// the game waits for that answer.
void DesktopNativeHelper::showShareImageWithText(const std::string& text, const std::string& imagePath) {
    ve::FileUtils* files = ve::FileUtils::getInstance();
    // Only an absolute path of an existing file is ever handed to the opener.
    if (imagePath.empty() || imagePath[0] != '/' || !files->isFileExist(imagePath)) {
        ve::log("platform: picture to share is missing: %s", imagePath.c_str());
        PlatformManager::onShareDidFinish(false);
        return;
    }
    std::string error;
    if (!files->writeFileAtomically(sharedTextPath(imagePath), text + "\n", &error)) {
        ve::log("platform: cannot write the text to share (%s)", error.c_str());
        PlatformManager::onShareDidFinish(false);
        return;
    }
    ve::log("platform: shared picture %s with its text in %s", imagePath.c_str(), sharedTextPath(imagePath).c_str());
    open(imagePath, "picture");
    // Reported without waiting for the opener and also when open() only logged: picture and text
    // are on disk by now, and that is what counts as shared.
    PlatformManager::onShareDidFinish(true);
}

bool DesktopNativeHelper::haptic_available() { return PlatformManager::options().haptics; }

void DesktopNativeHelper::vibrate(int strength) {
    if (!haptic_available()) return;
    vibrations_.push_back(strength);
    ve::log("platform: vibrate (strength %d)", strength);
}

// Goes through logEvent and therefore needs the player's consent like any other event.
void DesktopNativeHelper::analyticsStartSession() { logEvent("SESSION", "START", "", 0); }

void DesktopNativeHelper::logEvent(const std::string& category, const std::string& action, const std::string& label,
                                   long value) {
    // PlatformManager::logEvent asks for consent too, but analyticsStartSession() comes here
    // directly, so this check is the one that covers it.
    if (!isGDPR_Optin()) return;
    std::ostringstream line;
    // Five columns: time, category, action, label, value. An empty label keeps its column, so a
    // session start has two tabs in a row before its 0.
    line << static_cast<long long>(std::time(nullptr)) << '\t' << logField(category) << '\t' << logField(action)
         << '\t' << logField(label) << '\t' << value;
    appendLine(writable(kAnalyticsFile), line.str());
}

// Scores live in a local file, so there is nothing to sign in to: success is reported whether or
// not the request was interactive.
void DesktopNativeHelper::signin(bool) { PlatformManager::onConnectionStatusChanged(PlatformManager::kPlayServicesConnected); }

std::map<std::string, long> DesktopNativeHelper::leaderboards() {
    std::map<std::string, long> best;
    std::ifstream in(writable(kLeaderboardFile));
    std::string board;
    long score = 0;
    // A missing file ends the loop at once and gives an empty map. Reading stops at the first
    // score that is not a number, and a board listed twice keeps its later line.
    while (in >> board >> score)
        if (isBoardName(board)) best[board] = score;
    return best;
}

void DesktopNativeHelper::submitScore(const std::string& board, long score) {
    if (!isBoardName(board)) {
        ve::log("leaderboards: ignored a score for an unnamed board");
        return;
    }
    std::map<std::string, long> best = leaderboards();
    auto it = best.find(board);
    // With 120 stored, 100 and 120 leave the file untouched and 150 replaces it. A board without
    // an entry takes its first score whatever it is, even 0 or less.
    if (it != best.end() && it->second >= score) return;
    best[board] = score;
    std::ostringstream text;
    // The file is rewritten whole, so the other boards have to be written back along with the
    // changed one.
    for (const auto& [name, value] : best) text << name << ' ' << value << '\n';
    ve::FileUtils::getInstance()->writeFileAtomically(writable(kLeaderboardFile), text.str());
}

void DesktopNativeHelper::showAllLeaderboards() {
    const std::map<std::string, long> best = leaderboards();
    if (best.empty()) ve::log("leaderboards: no scores yet");
    // Listed in the map's order, by board name and not by score.
    for (const auto& [name, value] : best) ve::log("leaderboards: %s %ld", name.c_str(), value);
}
