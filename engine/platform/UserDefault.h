#pragma once
// The engine's key-value settings store: one file "UserDefault.xml" in the
// writable folder, loaded on first use. An unreadable file is kept beside it
// as "*.corrupt" and the store starts empty.
//
// Writing: the director commits the frame's changes once per frame (commit(),
// which never touches the disk) to the process's FileWriter, whose thread
// applies them to its copy of the values and replaces the file atomically
// (temporary file, fsync, rename, fsync of the folder), coalescing what
// arrives within FileWriter::kCoalesceSeconds. A crash therefore loses at most
// the changes of the last half second and never tears the file. Going to the
// background, quitting and a clean exit call flush(), which commits and waits.
//
// Values are kept as text: bool "true"/"false" (read: "true" or "1"), integer
// decimal, float with nine significant digits. A getter returns its default
// only when the key is absent; an integer too large for the type reads as the
// type's limit. Game thread only, apart from the writer's inside.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/FileWriter.h"

namespace ve {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Lets the writer finish what was committed, then forgets the loaded state
    // and any uncommitted change, so the next access reloads from disk (tests
    // use it after changing the writable folder; a new launch in a test).
    static void reset();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    long long getInteger64ForKey(const std::string& key, long long defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    // The stored text, or null when absent; valid until the next change of the store.
    const std::string* peekStringForKey(const std::string& key);
    bool hasKey(const std::string& key);

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setInteger64ForKey(const std::string& key, long long value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // True while a change is not yet on disk (uncommitted, waiting for the
    // writer, or in a write that failed and will be tried again).
    bool isDirty() const;
    // Hands the changes made since the last commit to the writer and returns
    // at once: no file access, no fsync, and no heap allocation once the
    // store's buffers have grown to the game's usual changes.
    void commit();
    // Commits and waits until the writer has tried to write everything
    // committed; false when that write failed (logged once per failing
    // stretch; the writer keeps retrying and the next flush tries at once).
    bool flush();

    ~UserDefault();

private:
    using Values = std::map<std::string, std::string>;
    // Room for the scrambled keys and values of the game's usual entries
    // (up to 48 bytes of text each).
    static constexpr std::size_t kTextRoom = 64;
    // Entries made ready for keys written for the first time (a fresh
    // profile's first coin, mission counter, head-shot record: a whole run
    // writes about fifty). Made at load and at each flush, and after a write
    // by the writer's thread for those taken; past them a new key costs its
    // allocations.
    static constexpr std::size_t kSpareEntries = 64;
    // Change slots made ready for the changes of the frames that go by while
    // the writer waits or writes (a batch gathers their distinct keys; the
    // game thread's list and the batches' trade places).
    static constexpr std::size_t kChangeSlots = 64;

    struct Change {
        std::string key, value;
        bool erased = false;
        static Change slot() {
            Change change;
            change.key.reserve(kTextRoom);
            change.value.reserve(kTextRoom);
            return change;
        }
        static void growSlots(std::vector<Change>& slots) {
            slots.reserve(kChangeSlots);
            while (slots.size() < kChangeSlots) slots.push_back(slot());
        }
    };
    // The writer's side of the file: the committed batches and its copy of the values.
    class Contents;

    UserDefault();
    void load();
    // The stored text under `key`, or nullptr. Loads on first use.
    const std::string* find(const std::string& key);
    // Stores `text`; marks dirty only when it changes the entry.
    void put(const std::string& key, const std::string& text);
    void record(const std::string& key, const std::string* value);
    // A map entry with room in its texts, not in any map.
    static Values::node_type readyEntry();
    // Tops spareEntries_ up to kSpareEntries.
    void growSpareEntries();
    // The writer of this process, with the store's file known to it (a
    // fork's child gets a new writer, handed the values loaded so far).
    FileWriter& writer();
    // Makes `path_` the store's file in `writer_`, holding `values_`.
    void attach();

    Values values_;
    // Map entries with room in their texts, taken by the first write of a key.
    std::vector<Values::node_type> spareEntries_;
    // Changes since the last commit, in order; slots are reused, so the
    // strings keep their capacity from frame to frame.
    std::vector<Change> changes_;
    std::size_t changeCount_ = 0;
    bool loaded_ = false;
    std::string path_;
    FileWriter* writer_ = nullptr;  // not owned; a parent's is never touched in a fork's child
    FileWriter::File* file_ = nullptr;
    int writerPid_ = 0;
};

} // namespace ve
