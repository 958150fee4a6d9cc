#pragma once
// Definitions files: text files in the definition language that hold any number of read/write
// objects, each as one "def" block opened by its class's definition key. Parameter definitions
// files (".wqt") and chart-template files (".wct") differ only in their signature GUID.
//
// A file is read whole into a list of definitions. A definition that is not parsed (its key
// is not registered, it belongs to another survey, the caller asked for another class, or it
// fails to read) keeps its source text from "def" through the ";" after its matching "end"
// and is written back unchanged, so that files shared between surveys lose nothing. A wrong
// signature or version ends a load, and so do a statement outside every definition and a
// definition the end of the text cuts off (neither could be written back).
//
// The class registry maps definition keys to read/write classes (ignoring case) and
// remembers, per class, the definitions file last used for it.
#include "deflang/messages.h"
#include "deflang/streams.h"
#include "framework/objects.h"
#include "framework/settings.h"
#include "parameters/rw_objects.h"

#include <memory>
#include <string>
#include <vector>

class TMUBSurvey;
class TMUVScanner;
struct TQORMsgClass;

// The two kinds of definitions files.
constexpr int MURRWObjectFileKind_Parameters = 0;
constexpr int MURRWObjectFileKind_Charts = 1;

// The signatures of the two kinds (version 1).
const TQORGUIDSignature& GetRWObjectFileSignature(int kind);

// One definition of a file.
class TMURRWObjectFileElem : public TQORObject {
public:
    // A definition without object (kept as raw text).
    TMURRWObjectFileElem();
    // A definition holding the object.
    static std::unique_ptr<TMURRWObjectFileElem> CreateFor(std::unique_ptr<TMURRWObject> object);

    // A copy with copies of the messages and of the object.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // The messages produced while the definition was read (no capacity limit, error limit 1).
    TQORMsgList& Messages() const { return *Messages_; }
    // Null when the definition is kept as raw text.
    TMURRWObject* Object() const { return Object_.get(); }
    void SetObject(std::unique_ptr<TMURRWObject> object);
    std::unique_ptr<TMURRWObject> ExtractObject() { return std::move(Object_); }
    // The registered class found for the definition's key; null when none is registered.
    const TMURRWObjectClass* Class = nullptr;
    // The source text from "def" through the ";" after the matching "end" (UTF-8); used only
    // while there is no object.
    std::string RawText;

private:
    std::unique_ptr<TQORMsgList> Messages_;
    std::unique_ptr<TMURRWObject> Object_;
};

using TMURRWObjectFileElemList = TQORTypedList<TMURRWObjectFileElem>;

class TMURRWObjectFile : public TQORObject {
public:
    // An empty file of the kind for the survey (not owned).
    TMURRWObjectFile(TMUBSurvey* survey, int kind);

    // Opens the file and appends its definitions (LoadFromStream); then the file keeps the
    // name. With a class, only definitions of exactly that class are parsed. A file that
    // cannot be opened raises EFileOpenError.
    void LoadFromFile(const std::string& fileName, const TMURRWObjectClass* cls = nullptr);
    // Appends the definitions of the rest of the stream. A wrong signature raises ESIGErr, a
    // version outside 0 to 1 EVERErr, and a statement outside every definition or a
    // definition the end of the text cuts off an EQORException "Line n: text" (its message
    // also in LoadMessages); the definitions read before stay in the list. The file name is
    // not changed.
    void LoadFromStream(TQORStream& stream, const TMURRWObjectClass* cls = nullptr);
    // Writes the file safely, keeping the old contents under the backup name; then the file
    // keeps the name.
    void SaveToFile(const std::string& fileName);
    // Writes header and definitions at the stream's position.
    void SaveToStream(TQORStream& stream) const;
    // The whole file's bytes as SaveToStream writes them.
    std::string SaveToBytes() const;

    // The file name, or the translated "[Noname]" when it has none.
    std::string GetName() const;

    int Kind() const { return Kind_; }
    TMUBSurvey* Survey() const { return Survey_; }
    const std::string& FileName() const { return FileName_; }
    void SetFileName(const std::string& name) { FileName_ = name; }
    TMURRWObjectFileElemList& Elems() const { return *Elems_; }
    // The messages of the last load about statements outside every definition (stray
    // statements, a damaged header statement).
    TQORMsgList& LoadMessages() const { return *LoadMessages_; }
    // The first error, in the file's order, of a definition of the class that failed to read,
    // of a definition of no known class, or of a statement outside every definition, as
    // "Line n: text" in the current language; empty when there is none.
    std::string FirstReadError(const TMURRWObjectClass& cls) const;

private:
    // Ends a load at the scanner's token: the message there (with the messages so far) goes
    // to LoadMessages, and EQORException "Line n: text" is raised.
    [[noreturn]] void EndLoadAt(TMUVScanner& scanner, const TQORMsgClass& message,
                                TQORMsgList& msgs);
    void ReadDefinition(TMUVScanner& scanner, const TMURRWObjectClass* filter,
                        TQORMsgList& msgs);

    int Kind_;
    TMUBSurvey* Survey_;
    std::string FileName_;
    std::unique_ptr<TMURRWObjectFileElemList> Elems_;
    std::unique_ptr<TQORMsgList> LoadMessages_;
};

// ---------------------------------------------------------------------------------------
// The class registry

struct TMURRWObjectClassRec {
    const TMURRWObjectClass* Class = nullptr;
    std::string FileName;
};

// Appends the class unless a registered class has the same file key, ignoring case.
void RegisterRWObjectClass(const TMURRWObjectClass& cls);
// The first registered class whose file key equals the key, ignoring case; null when none.
const TMURRWObjectClass* FindRWObjectClass(const std::string& key);
// The file name remembered for exactly that class; empty when it is not registered.
std::string GetRWObjectClassFileName(const TMURRWObjectClass& cls);
// Stores the file name; a class not registered yet is appended with it (keys not compared).
void SetRWObjectClassFileName(const TMURRWObjectClass& cls, const std::string& fileName);
// Reads the file names of the registered classes from the key root + section (created when
// missing), one value per file key; only non-empty values are taken.
void LoadRWObjectClassFileNames(IQORSettingsStore& store, const std::string& root,
                                const std::string& section);
// Writes every registered class's file name (empty ones too) under its file key; nothing
// when the registry is empty.
void SaveRWObjectClassFileNames(IQORSettingsStore& store, const std::string& root,
                                const std::string& section);
// The registered classes in registration order.
const std::vector<TMURRWObjectClassRec>& GetRWObjectClasses();
// Empties the registry.
void ClearRWObjectClasses();
// Registers the application's read/write classes in their fixed order. Safe to call more
// than once.
void RegisterRWObjectClasses();

// The settings section of the remembered file names.
extern const char* const MURParameterFilesSection; // "Parameter.Files"

// Open and save dialog filters: parameter files (".wqt") and chart files (".wct"), each
// followed by the all-files entry.
std::string GetParFileFilter();
std::string GetChartFileFilter();
