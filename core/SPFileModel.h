#pragma once
// A JSON document kept in one file of the writable folder, optionally in the
// scrambled-text format. Derived models set the file name and the scrambled
// flag at construction, then call their own preload(), which runs this one
// first and then adds any members it is missing.
//
// save() serialises the document on the caller's thread and hands the text to
// the process's FileWriter, whose thread replaces the file atomically: the
// game thread never waits on the disk, a kill leaves the old or the new whole
// document, and saves that come close together go out as one write, the
// newest text winning. A save that fails (a full disk) is logged once; the
// writer tries again by itself, at the next save() and when
// saveDirtyDocuments() (background, quit) waits for every document. A file
// that cannot be read is moved aside as "<name>.corrupt" and the document
// starts as an empty object.
#include <rapidjson/document.h>
#include <string>

#include "engine/base/Ref.h"

class SPFileModel : public ve::Ref {
public:
    // `fileName` is relative to the writable folder. Nothing is read until preload().
    explicit SPFileModel(std::string fileName = "", bool scrambled = false);
    ~SPFileModel() override;

    // Loads the document, creating the file with "{}" when it does not exist.
    // A text still waiting for the writer is read instead of the file, so a
    // reload sees the newest save. Afterwards the root is an object (empty
    // when the file was unreadable).
    virtual void preload();
    virtual std::string getFileName() const;
    // The writable folder followed by the file name.
    virtual std::string getFilePath() const;

    // Hands the whole document, as compact JSON, to the writer and returns
    // at once; false (with a log line) when the document holds text that is
    // not UTF-8, which is not saved.
    bool save();
    // The newest save is not known to be on disk yet: waiting for the writer,
    // or its write failed.
    bool isDirty() const;
    // Waits until every document saved so far is on disk, trying failed ones
    // again at once; true when none is left dirty. Background and quit.
    static bool saveDirtyDocuments();

    // Reads a document's file text (unscrambled when `scrambled`) into
    // `document`; false (with the document an empty object) when it is not a
    // JSON object. The loader and the fuzzing harness share it.
    static bool parseText(std::string text, bool scrambled, rapidjson::Document& document);

    rapidjson::Document::AllocatorType& getAllocator() { return document_.GetAllocator(); }
    rapidjson::Document& getDocument() { return document_; }
    const rapidjson::Document& getDocument() const { return document_; }
    bool isScrambled() const { return scrambled_; }

protected:
    // The file's text for `json`: scrambled when the flag is set.
    std::string encode(const std::string& json) const;

    rapidjson::Document document_;
    std::string fileName_;
    bool scrambled_ = false;
};
