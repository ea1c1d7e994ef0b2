#pragma once
// A JSON document kept in one file of the writable folder, optionally in the
// scrambled-text format. Derived models set the file name and the scrambled
// flag at construction, then call their own preload(), which runs this one
// first and then adds any members it is missing.
//
// Files are always replaced atomically, so a kill during save() leaves the old
// or the new document. A file that cannot be read is moved aside as
// "<name>.corrupt" and the document starts as an empty object. A save that
// fails (a full disk) leaves the document dirty: it is written again at the
// next save(), and saveDirtyDocuments() (background, quit) retries every
// such document.
#include <rapidjson/document.h>
#include <string>

#include "engine/base/Ref.h"

class SPFileModel : public ve::Ref {
public:
    // `fileName` is relative to the writable folder. Nothing is read until preload().
    explicit SPFileModel(std::string fileName = "", bool scrambled = false);
    ~SPFileModel() override;

    // Loads the document, creating the file with "{}" when it does not exist.
    // Afterwards the root is an object (empty when the file was unreadable).
    virtual void preload();
    virtual std::string getFileName() const;
    // The writable folder followed by the file name.
    virtual std::string getFilePath() const;

    // Writes the whole document as compact JSON; false when it could not be
    // written (logged once per failing stretch; the document stays dirty).
    bool save();
    // A save failed and none has succeeded since.
    bool isDirty() const { return dirty_; }
    // Tries again every document whose last save failed; true when none is
    // left dirty. Game thread only.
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

private:
    void setDirty(bool dirty);
    bool dirty_ = false;
};
