/*
 * Turns each call into one line of text and appends it to a list that tests read back. The list is
 * touched only under the mutex, so one thread may record while another reads or clears.
 */
#include "platform/scripted/ScriptedNativeHelper.h"

std::vector<std::string> ScriptedNativeHelper::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy is made before the lock is released, so the caller's list no longer changes.
    return calls_;
}

int ScriptedNativeHelper::count(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    // Matches at the start only: "signin" counts both "signin 0" and "signin 1", and an empty
    // prefix counts every call.
    for (const std::string& call : calls_)
        if (call.rfind(prefix, 0) == 0) ++n;
    return n;
}

void ScriptedNativeHelper::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

void ScriptedNativeHelper::record(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

void ScriptedNativeHelper::setGDPR_Optin(bool value) {
    // Later isGDPR_Optin() calls answer with this value, as on a device that stores the choice.
    optedIn = value;
    record(value ? "setGDPR_Optin 1" : "setGDPR_Optin 0");
}

void ScriptedNativeHelper::showShareImageWithText(const std::string& text, const std::string& imagePath) {
    record("showShareImageWithText " + text + "|" + imagePath);
}

void ScriptedNativeHelper::logEvent(const std::string& category, const std::string& action,
                                    const std::string& label, long value) {
    record("logEvent " + category + "|" + action + "|" + label + "|" + std::to_string(value));
}

void ScriptedNativeHelper::signin(bool interactive) { record(interactive ? "signin 1" : "signin 0"); }

void ScriptedNativeHelper::submitScore(const std::string& board, long score) {
    record("submitScore " + board + "|" + std::to_string(score));
}
