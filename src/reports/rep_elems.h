#pragma once
// The report document and its element tree.
//
// A report (TMURRep) owns a tree (TMURRepElemTree) whose invisible root (TMURRepElemRoot)
// holds the analyses; each analysis holds its tables, each table its charts. Every element
// has a caption (its title, or its kind caption and number), a path name that names its
// spreadsheet sheet, notes, comments gathered from its ancestors, a definition block in the
// report file (written by WriteDef, read by each kind's reader) and the common part of
// printing. Elements are copied by writing their block and reading it back through the
// kind's stream constructor.
//
// Kind captions and kind names are bilingual literals translated when they are used, so
// numbering and path names follow the current language.
#include "framework/trees.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IMURPrintEngine;
class TMURRep;
class TMURRepElemTree;
class TMURRepPrinter;
class TMURSurvey;
class TMUVScanner;
class TMUZObjectTreeSink;
class TQORMsgList;
class TQORExcel;
class TQORWorksheet;
struct TMUZTreeNode;

// The pane a report window shows an element in; the report panes implement it.
class IMURRepPane {
public:
    virtual ~IMURRepPane() = default;
    // Shows the element's present state again.
    virtual void RefreshPane() = 0;
};

class TMURRepElem : public TQORTreeNode {
public:
    // Under the parent (null only for the root); the parent's tree is taken when the element
    // is added to the parent's children.
    TMURRepElem(TMURRepElem* parent, TMURSurvey* survey);
    ~TMURRepElem() override;

    TMURRepElem* ParentElem() const;
    // The report the element's tree belongs to; null while the element is in none.
    TMURRep* GetReport() const;
    TMURSurvey* Survey() const { return Survey_; }
    TMURRepElem* GetChild(int index) const;

    // ---- Virtual operations (base behaviour described at each) ----
    virtual bool CanExportToText() const;  // true
    virtual bool CanExportToExcel() const; // true
    // The bilingual kind caption ("<PLK>Analiza<ENU>Analysis"); the root's is empty.
    virtual std::string GetKindCaption() const = 0;
    // The title; without one the translated kind caption and, when above 0, the number.
    virtual std::string GetCaption() const;
    // Heading and text as a memo, continued on further pages; nothing for an empty text.
    virtual void PrintTextBlock(TMURRepPrinter& printer, const std::string& heading,
                                const std::string& text);
    virtual void SetExpanded(bool expanded);
    virtual void SetTitle(const std::string& title);
    virtual void SetHeadingFont(TMURRepPrinter& printer) const; // Arial 10 bold
    virtual void SetTextFont(TMURRepPrinter& printer) const;    // Arial 8
    virtual void SetTitleFont(TMURRepPrinter& printer) const;   // Arial 12 bold
    // The common keys of the element's block.
    virtual void WriteKeys(std::string& out, int indent) const;
    // The element's own comments; empty here.
    virtual std::string GetComments(int style) const;
    // The bilingual kind name, short ("<PLK>A<ENU>A") or long; empty here.
    virtual std::string GetKindName(bool shortForm) const;
    // Lines for the text export; nothing here.
    virtual void ExportToText(std::vector<std::string>& lines, bool withMarks) const;
    // Sheets for the workbook export; nothing here (sheet stays null).
    virtual void ExportToExcel(TQORExcel& workbook, TQORWorksheet* tocSheet, bool withMarks,
                               int tocIndex, TQORWorksheet*& sheet) const;
    // The keyword of the element's block; empty: the element writes no block of its own.
    virtual std::string GetKeyword() const;
    virtual bool CanBeEmpty() const;  // false
    virtual bool IsPrintable() const; // false
    // Clears the notes-printed flag.
    virtual void BeginPrint();
    // Prints the element's page; answers whether another page of it follows.
    virtual bool PrintPage(TMURRepPrinter& printer);
    virtual void PrintSectionHeading(TMURRepPrinter& printer, const std::string& heading, bool first);
    // Refreshes the element's pane, then the panes of every descendant.
    virtual void RefreshPanes();
    virtual bool CanHaveNotes() const; // true
    virtual bool CanRename() const;    // true
    virtual std::string GetFullCaption() const;
    // The name of the element's sheet and defined name (A2_Table1, Analysis_2).
    virtual std::string GetPathName(bool asAncestor) const;
    // The element's block with the blocks of its children.
    virtual void WriteDef(std::string& out, int indent) const;

    // ---- Non-virtual operations ----
    // GetAllComments: the comments of the outermost ancestor first, the element's own last,
    // joined by CR LF; a failing part counts as empty.
    std::string GetAllComments(int style) const;
    bool CanExport() const { return CanExportToText() || CanExportToExcel(); }
    // 0: text, 1: workbook; anything else: false.
    bool CanExportTo(int kind) const;
    // The translated kind caption with the first number no child uses.
    std::string GetNewChildTitle(const std::string& kindCaption) const;
    // The smallest n >= 1 such that no child is captioned kind caption + " " + n (both
    // sides in the current language).
    int GetFreeNumber(const std::string& kindCaption) const;
    TMUZTreeNode* AddToTreeView(TMUZObjectTreeSink& treeView, TMUZTreeNode* parentNode);
    void ClearNotes();
    // One common key of the element's block: whether it was read.
    bool ReadKey(TMUVScanner& scanner);
    // Whether deleting the element must delete its parent instead: the parent is an element
    // below the root that cannot be empty and has fewer than two children.
    bool MustDeleteParent() const;
    void PrintTitle(TMURRepPrinter& printer) const;

    // The element itself or its nearest ancestor of the class; null when none.
    template <class T>
    static T* FindAncestorOfClass(TMURRepElem* elem)
    {
        for (TMURRepElem* e = elem; e; e = e->ParentElem())
            if (auto* found = dynamic_cast<T*>(e))
                return found;
        return nullptr;
    }

    bool Expanded() const { return Expanded_; }
    const std::string& Title() const { return Title_; }
    std::string Notes;
    bool NotesPrinted = false;
    std::int32_t Number = 0;
    // The element's pane in the report window; not owned.
    IMURRepPane* Pane = nullptr;

protected:
    // Reads a copied block of the element's own kind from the text that WriteDef wrote
    // (Windows-1250); the reader's messages go to the list when one is given (a failure that
    // ends the reading among them), else they are discarded. Nothing when the text holds
    // another block.
    void ReadFromCopiedText(const std::string& defText, TQORMsgList* messages = nullptr);
    // Reads the rest of the element's block after its keyword; kinds override.
    virtual void ReadDefBody(TMUVScanner& scanner);

private:
    bool Expanded_ = false;
    std::string Title_;
    TMURSurvey* Survey_;
};

// The invisible root: no kind caption, no block of its own.
class TMURRepElemRoot : public TMURRepElem {
public:
    TMURRepElemRoot() : TMURRepElem(nullptr, nullptr) {}
    std::string GetKindCaption() const override { return {}; }
};

// A non-owning list of elements.
class TMURRepElemList : public TQORTypedList<TMURRepElem> {
public:
    TMURRepElemList() : TQORTypedList<TMURRepElem>(false) {}
    TMURRepElem* GetElem(int index) const { return Item(index); }
};

class TMURRepElemTree : public TQORTree {
public:
    explicit TMURRepElemTree(TMURRep* report);
    TMURRep* Report() const { return Report_; }
    TMURRepElemRoot* RootElem() const;
    // Every element below the root, each parent before its children.
    std::unique_ptr<TMURRepElemList> GetElemList() const;
    void FillTreeView(TMUZObjectTreeSink& treeView, TMUZTreeNode* node);
    void RefreshPanes();
    void WriteDefs(std::string& out, int indent) const;

private:
    TMURRep* Report_;
};

class TMURRep : public TQORObject {
public:
    explicit TMURRep(TMURSurvey* survey);
    ~TMURRep() override;

    TMURSurvey* Survey() const { return Survey_; }
    TMURRepElemTree& Tree() const { return *Tree_; }
    TMURRepElemRoot& Root() const { return *Tree_->RootElem(); }

    std::string GetNewElemTitle(const std::string& kindCaption) const;
    // True when some analysis must be recalculated; the information box is shown the first
    // time only.
    bool WarnIfRecalcNeeded();
    void FillTreeView(TMUZObjectTreeSink& treeView, TMUZTreeNode* parentNode);
    void DeleteAllNotes();
    void RefreshPanes();

    // ---- The report file (rep_file.cpp) ----
    // The whole file: its head, then the "report" block (WriteBody). Windows-1250, CR LF.
    void SaveToStream(std::string& out) const;
    void WriteBody(std::string& out, int indent) const;
    // Reads a report file's bytes into this (empty) report. Problems are collected in the
    // list; a fatal one ends reading by raising the list's fatal error (a wrong signature or
    // version raises ESIGErr or EVERErr). After a raise the report must be thrown away.
    void LoadFromStream(const std::string& bytes, TQORMsgList& messages);
    // Writes the file through a temporary file, keeping the previous one as the backup
    // (".~wrp"); a failure raises EInOutError and leaves the old file whole.
    void SaveToFile(const std::string& fileName) const;
    // Reads the file (EInOutError when it cannot be read), then as LoadFromStream.
    void LoadFromFile(const std::string& fileName, TQORMsgList& messages);

    std::string Title;
    bool Zoomed = false;
    std::int32_t SelectedIndex = -1;
    std::int32_t TocSplitter = -1;
    std::int32_t AnalysisSplitter = -1;
    bool CalcLocked = false;
    bool DataSignatureChanged = false;

private:
    // The statements of the "report" block after its keyword, up to and including "end;".
    void ReadBody(TMUVScanner& scanner);

    TMURSurvey* Survey_;
    std::unique_ptr<TMURRepElemTree> Tree_;
    bool RecalcWarned_ = false;
};

// Reads "key = text;" when the key stands here: a quoted string or long text as written, with
// no folding of blanks, no escapes turned into line breaks and no line of a long text dropped
// for looking like a comment line (a note may begin a line with "//!"). A key followed by no
// "=" is skipped (and counts as read). False when the key does not stand here.
bool MURReadRawText(TMUVScanner& scanner, const char* key, std::string& text);

// Writes "key = text;" so that MURReadRawText reads the text back: a quoted string, or a long
// text when the text holds a line break (a quoted string ends at one). Only a file can give a
// title a line break; what it gave is kept.
void MURWriteRawText(std::string& out, int indent, const char* key, const std::string& text);

// The text of an export's lines: each line followed by CR LF.
std::string MURRepLinesToText(const std::vector<std::string>& lines);
// The text without its trailing CR and LF characters.
std::string MURTrimTrailingLineBreaks(const std::string& text);
// The text on one line: each line break (CR LF, CR or LF) becomes a blank. Titles are written
// as quoted strings, which end at a line break.
std::string MURSingleLine(const std::string& text);

// Texts of the elements (bilingual).
extern const char* const SMURRep_RecalcNeeded;
extern const char* const SMURRep_Warning;
extern const char* const SMURRep_Notes;
extern const char* const SMURRep_Comments;
extern const char* const SMURRep_Continued;
